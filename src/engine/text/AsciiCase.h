// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace brenvik {

// Letter-case folding in list and address rules is ASCII only: bytes 128..255 compare exactly.
constexpr unsigned char FoldCaseAscii(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Three-way comparison of `a` and `b` with A-Z folded to a-z, then by length. The counting
// lists use this order, so lists sorted by different parts merge; folding to lower case keeps
// it equal to byte order for lower-case text (domains), so byte-sorted files merge too.
inline int CompareTextAscii(std::string_view a, std::string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldCaseAscii(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldCaseAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Byte-wise three-way comparison (the case-sensitive order).
inline int CompareBytes(std::string_view a, std::string_view b) noexcept {
  const int r = a.compare(b);
  return r == 0 ? 0 : (r < 0 ? -1 : 1);
}

inline bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

}  // namespace brenvik
