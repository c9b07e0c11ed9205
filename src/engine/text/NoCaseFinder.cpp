// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/NoCaseFinder.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/text/AsciiCase.h"

namespace brenvik {

TNoCaseFinder::TNoCaseFinder(std::string_view pattern) : folded_(pattern) {
  for (char& c : folded_) c = static_cast<char>(FoldCaseAscii(static_cast<unsigned char>(c)));
}

bool TNoCaseFinder::In(std::string_view text) const noexcept {
  const size_t m = folded_.size();
  if (m == 0) return true;
  if (text.size() < m) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = reinterpret_cast<const unsigned char*>(folded_.data());
  const size_t last = text.size() - m;  // last place the pattern can start
  const auto matchesAt = [&](size_t i) {
    size_t k = 1;
    while (k < m && FoldCaseAscii(h[i + k]) == p[k]) ++k;
    return k == m;
  };
  // Candidates are the places of the first byte in either case, 16 at a time.
  const unsigned char lower = p[0];
  const unsigned char upper =
      (lower >= 'a' && lower <= 'z') ? static_cast<unsigned char>(lower - ('a' - 'A')) : lower;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lowerV = _mm_set1_epi8(static_cast<char>(lower));
  const __m128i upperV = _mm_set1_epi8(static_cast<char>(upper));
  // Loads stay inside the text; places past `last` are masked off.
  for (; i <= last && i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    auto mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lowerV), _mm_cmpeq_epi8(v, upperV))));
    if (last - i < 15) mask &= (uint32_t{1} << (last - i + 1)) - 1;
    for (; mask != 0; mask &= mask - 1)
      if (matchesAt(i + static_cast<size_t>(__builtin_ctz(mask)))) return true;
  }
  // The rest of a text of 16 bytes or more: one load that ends where the text ends.
  if (i <= last && text.size() >= 16) {
    const size_t base = text.size() - 16;  // < i
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + base));
    auto mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lowerV), _mm_cmpeq_epi8(v, upperV))));
    mask = (mask >> (i - base)) & ((uint32_t{1} << (last - i + 1)) - 1);
    for (; mask != 0; mask &= mask - 1)
      if (matchesAt(i + static_cast<size_t>(__builtin_ctz(mask)))) return true;
    return false;
  }
#endif
  for (; i <= last; ++i)
    if ((h[i] == lower || h[i] == upper) && matchesAt(i)) return true;
  return false;
}

}  // namespace brenvik
