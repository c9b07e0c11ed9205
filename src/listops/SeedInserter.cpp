// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/SeedInserter.h"

#include <algorithm>

#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"

namespace brenvik {

TSeedInserter::TSeedInserter(int criterion, uint64_t number, std::string_view seedList, uint64_t totalLines)
    : criterion_(criterion), number_(number) {
  if (criterion < 0 || criterion > 4) throw EBrenvikError("Unknown seed criterion.");
  if (number == 0) throw EBrenvikError("The number of a seed criterion must be greater than 0.");
  size_t begin = 0;
  while (begin < seedList.size()) {
    // CR and LF each end a seed, so the empty piece between the CR and the LF of a CR LF is
    // skipped.
    size_t end = seedList.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = seedList.size();
    if (end > begin) seeds_.emplace_back(seedList.substr(begin, std::min(end - begin, kMaxSeedLength)));
    begin = end + 1;
  }
  switch (criterion_) {
    case 0:
      interval_ = totalLines / number_;
      if (interval_ == 0) interval_ = 1;
      nextPoint_ = interval_;
      break;
    case 1:
      interval_ = totalLines / number_;
      remainder_ = totalLines % number_;
      // nextPoint_ 1 makes the first Next call draw the first interval.
      nextPoint_ = 1;
      break;
    default:
      interval_ = number_;
      break;
  }
}

void TSeedInserter::DrawInterval() {
  if (intervals_ >= number_) {
    nextPoint_ = 0;  // all K intervals done
    return;
  }
  const uint64_t length = interval_ + (intervals_ < remainder_ ? 1 : 0);
  ++intervals_;
  if (length == 0) {
    nextPoint_ = 0;  // fewer lines than insertions: the intervals left are empty
    return;
  }
  drawn_ = line_ + RandomBelow(length);
  nextPoint_ = line_ + length;
}

TSeedInserter::TAround TSeedInserter::Next() {
  ++line_;
  TAround around;
  if (seeds_.empty()) return around;
  switch (criterion_) {
    case 0:
      // The cap at K matters when the list turns out longer than L.
      if (line_ == nextPoint_ && insertions_ < number_) {
        around.ListBefore = true;
        ++insertions_;
        nextPoint_ += interval_;
      }
      break;
    case 1:
      if (line_ == nextPoint_) DrawInterval();
      around.ListAfter = line_ == drawn_;
      break;
    case 2:
      around.ListAfter = line_ % interval_ == 0;
      break;
    case 3:
      if (line_ % interval_ == 0) {
        around.SeedAfter = static_cast<int>(nextSeed_);
        nextSeed_ = (nextSeed_ + 1) % seeds_.size();
      }
      break;
    case 4:
      if (line_ % interval_ == 0) around.SeedAfter = static_cast<int>(RandomBelow(seeds_.size()));
      break;
  }
  return around;
}

}  // namespace brenvik
