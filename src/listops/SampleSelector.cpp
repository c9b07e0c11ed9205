// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/SampleSelector.h"

#include <charconv>
#include <utility>

#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"

namespace brenvik {

namespace {
bool IsFieldDelimiter(char c) noexcept {
  return c == ',' || c == '\t';
}
}  // namespace

std::string_view SampleAddressField(std::string_view line) noexcept {
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return line;
  size_t begin = at;
  while (begin > 0 && !IsFieldDelimiter(line[begin - 1])) --begin;
  size_t end = at;
  while (end < line.size() && !IsFieldDelimiter(line[end])) ++end;
  return line.substr(begin, end - begin);
}

TSampleStart TSampleStart::Parse(std::string_view text) {
  TSampleStart start;
  if (text.empty()) return start;
  int64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, number);
  if (error == std::errc() && rest == end) {
    if (number > 1) {
      start.Kind = TKind::Line;
      start.Line = static_cast<uint64_t>(number);
    }
    return start;
  }
  if (text.size() > kMaxAddressLength)
    throw EBrenvikError("The start address is longer than " + std::to_string(kMaxAddressLength) +
                        " characters.");
  start.Kind = TKind::Address;
  start.Address.assign(text);
  return start;
}

// start_ is initialised before the body runs, so startKey_ is taken from the moved copy; with
// multiColumn it is only the address field of the start text.
TSampleSelector::TSampleSelector(TMode mode, TSampleStart start, bool multiColumn)
    : mode_(mode), start_(std::move(start)), multiColumn_(multiColumn) {
  started_ = start_.Kind == TSampleStart::TKind::AtOnce;
  startKey_ = multiColumn_ ? SampleAddressField(start_.Address) : std::string_view(start_.Address);
}

TSampleSelector TSampleSelector::EveryNth(uint64_t step, TSampleStart start, bool multiColumn) {
  if (step == 0) throw EBrenvikError("The step of a sample must be greater than 0.");
  TSampleSelector selector(TMode::Every, std::move(start), multiColumn);
  selector.step_ = step;
  return selector;
}

// Example: total 10 and size 3 give step_ 3 and one long group, so the groups hold 4, 3 and 3
// lines. If more lines arrive than total, further groups of step_ lines follow.
TSampleSelector TSampleSelector::Random(uint64_t total, uint64_t size) {
  if (size == 0) throw EBrenvikError("The size of a sample must be greater than 0.");
  TSampleSelector selector(TMode::Random, TSampleStart{}, false);
  selector.step_ = total / size;
  selector.longGroups_ = total % size;
  if (selector.step_ == 0) {
    // Fewer lines than asked for: every line is taken.
    selector.step_ = 1;
    selector.longGroups_ = 0;
  }
  return selector;
}

TSampleSelector TSampleSelector::Block(uint64_t size, TSampleStart start, bool multiColumn) {
  if (size == 0) throw EBrenvikError("The size of a block must be greater than 0.");
  TSampleSelector selector(TMode::Block, std::move(start), multiColumn);
  selector.step_ = size;
  return selector;
}

bool TSampleSelector::Started(std::string_view line) {
  if (started_) return true;
  ++seen_;
  switch (start_.Kind) {
    case TSampleStart::TKind::AtOnce:
      started_ = true;
      break;
    case TSampleStart::TKind::Line:
      started_ = seen_ == start_.Line;
      break;
    case TSampleStart::TKind::Address:
      started_ = (multiColumn_ ? SampleAddressField(line) : line) == startKey_;
      break;
  }
  if (started_) seen_ = 0;  // the start line becomes line 1
  return started_;
}

// inGroup_ and groupSize_ both start at 0, so the first call opens the first group; pick_ is the
// 1-based position of the one line taken from it.
bool TSampleSelector::TakeRandom() {
  if (inGroup_ == groupSize_) {
    // A new group: the long groups come first, so the sample spans the whole list.
    groupSize_ = step_ + (groups_ < longGroups_ ? 1 : 0);
    ++groups_;
    inGroup_ = 0;
    pick_ = 1 + RandomBelow(groupSize_);
  }
  ++inGroup_;
  return inGroup_ == pick_;
}

bool TSampleSelector::Take(std::string_view line) {
  if (done_ || !Started(line)) return false;
  ++seen_;
  bool take = false;
  switch (mode_) {
    case TMode::Every:
      take = seen_ % step_ == 0;
      break;
    case TMode::Random:
      take = TakeRandom();
      break;
    case TMode::Block:
      take = true;
      done_ = seen_ >= step_;
      break;
  }
  return take;
}

}  // namespace brenvik
