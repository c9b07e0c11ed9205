// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <string_view>

namespace brenvik {

// Records have at most this many fields that options can name.
inline constexpr int kMaxRecordFields = 40;
// Flags for fields 1-40 (bit 0 = field 1).
using TFieldFlags = std::bitset<kMaxRecordFields>;

// ParseFieldList: "*" alone selects all 40 fields; otherwise a comma-separated list of "n" and
// "a-b" (blanks around numbers and '-' allowed). Items that are not numbers, lie outside 1..40
// or end below their start are ignored.
TFieldFlags ParseFieldList(std::string_view text);

}  // namespace brenvik
