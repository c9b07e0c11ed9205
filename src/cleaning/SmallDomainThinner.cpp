// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/SmallDomainThinner.h"

#include "engine/io/OutFile.h"

namespace brenvik {

TSmallDomainThinner::TSmallDomainThinner(size_t limit, bool exact, bool multiColumn, bool header,
                                         TOutFile& output, TOutFile* removed)
    : limit_(limit),
      exact_(exact),
      multiColumn_(multiColumn),
      header_(header),
      output_(output),
      removed_(removed) {
  // Sized once. A group is held only while it has at most limit lines, so heldCount_ never exceeds
  // limit_.
  held_.resize(limit_);
}

void TSmallDomainThinner::WriteHeld() {
  for (size_t i = 0; i < heldCount_; ++i) output_.WriteLine(held_[i]);
  heldCount_ = 0;
}

void TSmallDomainThinner::Settle() {
  if (heldCount_ == 0) return;
  // In exact mode only a group of exactly limit lines is removed, and a smaller group is written.
  // A larger group was already written when it passed the limit.
  if (exact_ && count_ != limit_) {
    WriteHeld();
    return;
  }
  if (removed_)
    for (size_t i = 0; i < heldCount_; ++i) removed_->WriteLine(held_[i]);
  heldCount_ = 0;
}

void TSmallDomainThinner::Line(std::string_view line) {
  const bool first = first_;
  first_ = false;
  const size_t at = line.find('@');
  if (at == std::string_view::npos && first && header_) {
    output_.WriteLine(line);
    return;
  }
  std::string_view domain;
  if (at != std::string_view::npos) {
    domain = line.substr(at + 1);
    if (multiColumn_) domain = domain.substr(0, domain.find_first_of(",\t"));
  }
  // Example with limit 2: two lines of one domain are held, the third writes both and itself, and
  // later lines of that domain go straight out.
  if (at != std::string_view::npos && hasDomain_ && count_ > 0 && domain == domain_) {
    ++count_;
    if (count_ > limit_) {
      WriteHeld();
      output_.WriteLine(line);
    } else {
      held_[heldCount_++].assign(line);
    }
    return;
  }
  Settle();
  // A line without '@' starts a group that nothing joins, so it is settled alone like a one-line
  // domain.
  hasDomain_ = at != std::string_view::npos;
  domain_.assign(domain);
  count_ = 1;
  held_[heldCount_++].assign(line);
}

void TSmallDomainThinner::Finish() {
  Settle();
}

}  // namespace brenvik
