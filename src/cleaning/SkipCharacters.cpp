// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/SkipCharacters.h"

#include <algorithm>
#include <array>

namespace brenvik {

bool SetSkipCharacters(std::string_view pattern, bool* skipTable) {
  std::fill_n(skipTable, 256, false);
  if (pattern.empty()) return false;

  std::array<bool, 256> named{};
  const size_t n = pattern.size();
  // Reads one possibly escaped character at `i`; advances `i` past it.
  const auto take = [&](size_t& i) {
    if (pattern[i] == '\\' && i + 1 < n) ++i;
    return static_cast<unsigned char>(pattern[i++]);
  };
  for (size_t i = 0; i < n;) {
    const unsigned char first = take(i);
    if (i + 1 < n && pattern[i] == '-') {  // a range: '-' and one more character follow
      ++i;
      const unsigned char last = take(i);
      for (int b = first; b <= last; ++b) named[static_cast<size_t>(b)] = true;
    } else {
      named[first] = true;
    }
  }
  bool any = false;
  for (int b = 0; b < 256; ++b) {
    if (named[static_cast<size_t>(b)] || b == '\t' || b == '\n' || b == '\r' || b == ',') continue;
    skipTable[b] = true;
    any = true;
  }
  return any;
}

}  // namespace brenvik
