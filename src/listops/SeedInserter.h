// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// Decides where seed addresses go into a copied list. Criteria:
//   0  the whole seed list K times, before lines L div K, 2 (L div K), ... (evenly spaced)
//   1  the whole seed list K times, after one line drawn at random in each of K consecutive
//      intervals (the first L mod K intervals one line longer)
//   2  the whole seed list after every X-th line
//   3  one seed after every X-th line, the seeds in list order, wrapping around
//   4  one seed drawn at random after every X-th line
// L is the number of lines of the list (needed by criteria 0 and 1 only).
class TSeedInserter {
 public:
  // A seed is written at most this long.
  static constexpr size_t kMaxSeedLength = 254;

  // What goes around the next line of the list.
  struct TAround {
    bool ListBefore = false;  // the whole seed list before the line
    bool ListAfter = false;   // the whole seed list after the line
    int SeedAfter = -1;       // index of one seed after the line, or -1
  };

  // `seedList`: seeds each ended by CR, LF or both (empty lines ignored), cut to kMaxSeedLength.
  // REQUIRES: criterion <= 4; number > 0.
  TSeedInserter(int criterion, uint64_t number, std::string_view seedList, uint64_t totalLines);

  static bool NeedsLineCount(int criterion) noexcept { return criterion <= 1; }

  const std::vector<std::string>& Seeds() const noexcept { return seeds_; }
  // Advances to the next line of the list.
  TAround Next();

 private:
  void DrawInterval();

  int criterion_;
  uint64_t number_;
  std::vector<std::string> seeds_;
  uint64_t line_ = 0;
  uint64_t interval_ = 0;
  uint64_t remainder_ = 0;
  uint64_t nextPoint_ = 0;  // criterion 0: next insertion line; 1: next interval's first line
  uint64_t insertions_ = 0;
  uint64_t intervals_ = 0;  // criterion 1: intervals begun
  uint64_t drawn_ = 0;      // criterion 1: the line the seeds follow in the current interval
  size_t nextSeed_ = 0;
};

}  // namespace brenvik
