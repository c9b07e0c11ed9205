// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sort/MergeFile.h"

namespace brenvik {

// A list of address endings ("@aol.com", ".gov", "example.org") that tells whether a text ends
// with one of them, letter case ignored (A-Z only). Stored reversed and lower-cased, sorted, with
// every entry dropped that a shorter one already covers, so that at most one entry can match
// and one binary search finds it. Lookups allocate nothing and are thread-safe.
class TAddressEndingList : public IDomainCoverage {
 public:
  // Replaces the list by `entries`; empty entries are ignored.
  void Set(const std::vector<std::string>& entries);
  void Clear() noexcept { reversed_.clear(); }
  bool Empty() const noexcept { return reversed_.empty(); }
  // The stored entries: reversed, lower-cased, sorted.
  const std::vector<std::string>& Reversed() const noexcept { return reversed_; }

  // Whether `text` ends with an entry (plain ending: no dot boundary is required).
  bool EndsWithEntry(std::string_view text) const noexcept { return FindEntry(text) != nullptr; }
  // The stored (reversed, lower-cased) entry that `text` ends with, or null.
  const std::string* FindEntry(std::string_view text) const noexcept;

  // Which part of a line CoversLine tests: the first field, or the whole line.
  bool FirstFieldOnly = false;

  // --- IDomainCoverage
  bool Covers(std::string_view domain) const override { return EndsWithEntry(domain); }
  // The line's first field (a leading double quote and blanks skipped; up to the first "," or
  // TAB) with FirstFieldOnly, else the whole line, tested by EndsWithEntry.
  bool CoversLine(std::string_view line) const override;

 private:
  std::vector<std::string> reversed_;
};

}  // namespace brenvik
