// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The IP-to-country table: address ranges of one country read from a text file of
// "start,end,...,CC,..." lines (decimal numbers or dotted addresses).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

struct TIpCountryRange {
  uint32_t Low = 0;  // host order, Low <= High
  uint32_t High = 0;
  char Country[2] = {0, 0};
};

class TIpCountryTable {
 public:
  void Add(const TIpCountryRange& range);
  size_t size() const noexcept { return ranges_.size(); }
  // The narrowest range holding `address`, or null.
  const TIpCountryRange* Find(uint32_t address) const noexcept;

 private:
  std::vector<TIpCountryRange> ranges_;
};

// Reads the ranges of `countryCode` (compared without letter case) from `fileName`. A missing
// file, or one without an accepted line, gives no table (null). The first accepted line fixes
// the form of the range values (decimal or dotted); lines in the other form are skipped.
std::unique_ptr<TIpCountryTable> LoadIpCountryTable(const TFileName& fileName, std::string_view countryCode);

// The narrowest range of `table` (may be null) that holds `address`, or null.
const TIpCountryRange* FindIpCountryRange(const TIpCountryTable* table, uint32_t address);

}  // namespace brenvik
