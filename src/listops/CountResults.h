// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brenvik {

// Parameters of Count Addresses and Count Addresses (Into File), set by their pages.
struct TCountSettings {
  // 0 lines; 1 addresses of the listed domains only; 2 addresses of all domains.
  uint8_t CountMode = 2;
  // The checked domain entries: the address endings that count in mode 1.
  std::vector<std::string> Domains;
  // Results ordered by count, largest first.
  bool SortByNumber = false;
};

// What Count Addresses found. It stays in the engine from the end of the run until the page
// has copied it; the next run clears it.
struct TCountResults {
  bool AddressMode = false;
  // Lines of each input file, in input order; -1 when the file was not counted (skipped, or the
  // run stopped before it).
  std::vector<int64_t> FileLines;
  uint64_t TooLong = 0;
  uint64_t NoAt = 0;
  // Addresses counted (address mode) or lines of all files (line mode).
  uint64_t Total = 0;
  uint64_t DomainCount = 0;
  // One row per domain: domain, TAB, digit-grouped count, TAB, percentage of Total.
  std::vector<std::string> Rows;
  // The count of each row, for callers that need numbers (charts).
  std::vector<uint64_t> Counts;

  void Clear() { *this = TCountResults(); }
};

}  // namespace brenvik
