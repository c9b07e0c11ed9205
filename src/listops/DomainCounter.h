// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "listops/DomainCountList.h"
#include "listops/SingleDomainList.h"

namespace brenvik {

// Counts addresses per domain (without regard to ASCII letter case) for Count Addresses.
// Domains seen once are moved to a side list whenever `spillThreshold` of them have gathered,
// which keeps the counting list small when most domains occur once; Merge() brings them back.
// Use: Count() for every domain, then SortSingles() and Merge() (the caller reports the two
// stages), then Tallies().
class TDomainCounter {
 public:
  static constexpr size_t kSpillThreshold = 10000;

  explicit TDomainCounter(size_t spillThreshold = kSpillThreshold) : threshold_(spillThreshold) {}

  void Clear();
  // Counts one address of `domain`. REQUIRES: !domain.empty().
  void Count(std::string_view domain) {
    list_.Add(domain);
    if (list_.SingleCount() >= threshold_) Spill();
  }

  // True when domains were moved to the side list (the sort and merge stages are needed).
  bool HasSingles() const noexcept { return !singles_.Empty(); }
  void SortSingles() { singles_.Sort(); }
  // Makes the tallies: the counting list and the sorted side list merged in domain order; a
  // domain in both gets the sum, in the spelling of the counting list.
  void Merge();
  // Orders the tallies by count, largest first; equal counts stay in domain order.
  void SortByNumber();

  // REQUIRES: Merge() since the last Count().
  const std::vector<TDomainTally>& Tallies() const noexcept { return tallies_; }
  // Sum of all tallies.
  uint64_t Total() const noexcept;
  // How often the single domains were moved out (for tests and the log).
  size_t SpillCount() const noexcept { return spills_; }

 private:
  void Spill();

  size_t threshold_;
  TDomainCountList list_;
  TSingleDomainList singles_;
  std::vector<TDomainTally> tallies_;
  size_t spills_ = 0;
};

}  // namespace brenvik
