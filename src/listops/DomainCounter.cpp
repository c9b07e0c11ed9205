// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/DomainCounter.h"

#include <algorithm>

#include "engine/text/AsciiCase.h"

namespace brenvik {

void TDomainCounter::Clear() {
  list_.Clear();
  singles_.Clear();
  tallies_.clear();
  spills_ = 0;
}

void TDomainCounter::Spill() {
  // Entries below 2 move to the side list. Merge expects that list in the same case-insensitive
  // order as Sorted() and counts each of its occurrences as one.
  list_.RemoveSingles([this](std::string_view domain, uint64_t count) { singles_.Append(domain, count); });
  ++spills_;
}

void TDomainCounter::Merge() {
  const std::vector<TDomainTally> counted = list_.Sorted();
  tallies_.clear();
  tallies_.reserve(counted.size());
  size_t i = 0;
  size_t s = 0;
  const size_t singles = singles_.Size();
  while (i < counted.size() || s < singles) {
    // On equal domains (order 0), the main list's entry is taken, and the side-list copies then
    // add to it.
    const int order = i == counted.size() ? 1
                      : s == singles      ? -1
                                          : CompareTextAscii(counted[i].Domain, singles_.At(s));
    // A domain found only in the side list starts at 0; the loop below raises it, so two side-list
    // copies give a count of 2.
    TDomainTally tally = order <= 0 ? counted[i++] : TDomainTally{singles_.At(s), 0};
    // Every occurrence of the same domain in the side list adds one.
    while (s < singles && SameTextAscii(tally.Domain, singles_.At(s))) {
      ++tally.Count;
      ++s;
    }
    tallies_.push_back(tally);
  }
}

void TDomainCounter::SortByNumber() {
  // stable_sort keeps domain order among tallies with equal counts.
  std::stable_sort(tallies_.begin(), tallies_.end(),
                   [](const TDomainTally& a, const TDomainTally& b) { return a.Count > b.Count; });
}

uint64_t TDomainCounter::Total() const noexcept {
  uint64_t total = 0;
  // The total is summed from tallies_ on every call, so it is 0 until Merge has run.
  for (const auto& tally : tallies_) total += tally.Count;
  return total;
}

}  // namespace brenvik
