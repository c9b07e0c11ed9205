// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/LineAssembler.h"

#include <immintrin.h>

namespace brenvik {

namespace {

struct TEndMasks {
  uint64_t cr;
  uint64_t lf;
};

// Collects the CR and LF bits of a tail shorter than 64 bytes one byte at a time, because `i` must
// stay below 64 for the shift. Bits past `length` stay zero.
TEndMasks MaskTail(const char* data, size_t length) noexcept {
  TEndMasks masks{0, 0};
  for (size_t i = 0; i < length; ++i) {
    if (data[i] == '\r') masks.cr |= uint64_t{1} << i;
    if (data[i] == '\n') masks.lf |= uint64_t{1} << i;
  }
  return masks;
}

// Line ends without the LF of each CR LF pair (the line after it would be empty anyway);
// `carry` is the CR flag of the previous word's last byte.
inline uint64_t Combine(TEndMasks masks, uint64_t& carry) noexcept {
  // An LF counts as the second half of CR LF when the byte before it is a CR. Shifting the CR bits
  // left by one lines each CR up with the byte after it, and `carry` supplies bit 0 from the
  // previous word. For "a\r\n" the CR is bit 1 and the LF is bit 2, so only bit 1 remains.
  const uint64_t lfAfterCr = masks.lf & ((masks.cr << 1) | carry);
  // The top CR bit carries into the next word, so a CR LF pair split across two words is still
  // seen.
  carry = masks.cr >> 63;
  return (masks.cr | masks.lf) & ~lfAfterCr;
}

// The target attribute compiles AVX2 code for this function alone; it runs only once ChooseMarker
// has found AVX2. Going through uint32_t stops the int from movemask being sign-extended into the
// upper 32 bits.
__attribute__((target("avx2"))) inline uint64_t Bits32(__m256i v, __m256i c) noexcept {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c)));
}

__attribute__((target("avx2"))) void MarkLineEndsAvx2(const char* data, size_t length,
                                                      uint64_t* bitmap) noexcept {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  size_t i = 0;
  uint64_t carry = 0;
  for (; i + 64 <= length; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    // The second 32 bytes fill the upper half of each mask.
    const TEndMasks masks{Bits32(b, cr) << 32 | Bits32(a, cr), Bits32(b, lf) << 32 | Bits32(a, lf)};
    *bitmap++ = Combine(masks, carry);
  }
  // The scalar tail means no vector load reads past `length`.
  if (i < length) *bitmap = Combine(MaskTail(data + i, length - i), carry);
}

void MarkLineEndsSse2(const char* data, size_t length, uint64_t* bitmap) noexcept {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  size_t i = 0;
  uint64_t carry = 0;
  for (; i + 64 <= length; i += 64) {
    TEndMasks masks{0, 0};
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k));
      // Going through uint16_t keeps the movemask result from sign-extending before the shift.
      masks.cr |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))))
                  << (16 * k);
      masks.lf |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
                  << (16 * k);
    }
    *bitmap++ = Combine(masks, carry);
  }
  if (i < length) *bitmap = Combine(MaskTail(data + i, length - i), carry);
}

using TMarker = void (*)(const char*, size_t, uint64_t*) noexcept;

TMarker ChooseMarker() noexcept {
  // Sets up the CPU feature data, since this runs during static initialization.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? MarkLineEndsAvx2 : MarkLineEndsSse2;
}

// The implementation is chosen once, during static initialization.
const TMarker marker = ChooseMarker();

}  // namespace

void MarkLineEnds(const char* data, size_t length, uint64_t* bitmap) noexcept {
  marker(data, length, bitmap);
}

}  // namespace brenvik
