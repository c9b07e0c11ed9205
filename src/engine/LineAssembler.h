// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenvik {

// Finds the line ends in a block: a 64-bit mask with bit i set when p[i] is CR or LF.
// REQUIRES: 64 readable bytes at p.
inline uint64_t LineEndMask64(const char* p) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i)
    if (p[i] == '\r' || p[i] == '\n') mask |= uint64_t{1} << i;
  return mask;
#endif
}

// Line assembly shared by every block handler. Every CR and every LF ends a line, so the
// pairs CR LF and LF CR end one line followed by an empty one, and empty lines are never handed
// on. A line longer than `maxLineLength` bytes is dropped whole, also when it spans blocks.
// A finished line is handed to the callback as (char* text, size_t length) without its line
// end; the text lies in the caller's block or in the assembler's own buffer and may be changed
// in place, but is valid only during the call.
//
// Invariant: `pendingTotal_` bytes of an unfinished line have been seen since the last line
// end; the first min(pendingTotal_, maxLineLength + 2) of them are in `pending_`.
class TLineAssembler {
 public:
  explicit TLineAssembler(size_t maxLineLength = 2048) { SetMaxLineLength(maxLineLength); }

  void SetMaxLineLength(size_t maxLineLength) {
    maxLineLength_ = maxLineLength;
    pending_.resize(maxLineLength + 2);
    Reset();
  }
  size_t MaxLineLength() const noexcept { return maxLineLength_; }

  // Forgets a pending line and a pending header capture.
  void Reset() noexcept {
    pendingTotal_ = 0;
    header_ = nullptr;
  }

  // The next line that would be handed on is stored in `*header` instead.
  void CaptureHeader(std::string* header) noexcept { header_ = header; }

  template <class TOnLine>
  void Feed(char* data, size_t length, TOnLine&& onLine) {
    char* const end = data + length;
    char* lineStart = data;
    char* p = data;
    while (end - p >= 64) {
      uint64_t mask = LineEndMask64(p);
      while (mask) {
        char* const lineEnd = p + __builtin_ctzll(mask);
        Finished(lineStart, lineEnd, onLine);
        lineStart = lineEnd + 1;
        mask &= mask - 1;
      }
      p += 64;
    }
    for (; p < end; ++p) {
      if (*p == '\r' || *p == '\n') {
        Finished(lineStart, p, onLine);
        lineStart = p + 1;
      }
    }
    Append(lineStart, end);
  }

  // Ends a pending line as if a line end followed (at the end of the last block).
  template <class TOnLine>
  void Finish(TOnLine&& onLine) {
    if (pendingTotal_ == 0) return;
    const size_t total = pendingTotal_;
    pendingTotal_ = 0;
    if (total <= maxLineLength_) Emit(pending_.data(), total, onLine);
  }

 private:
  void Append(const char* from, const char* to) {
    const size_t n = static_cast<size_t>(to - from);
    if (n == 0) return;
    const size_t room = pending_.size() > pendingTotal_ ? pending_.size() - pendingTotal_ : 0;
    if (room) std::memcpy(pending_.data() + pendingTotal_, from, n < room ? n : room);
    pendingTotal_ += n;
  }

  template <class TOnLine>
  void Finished(char* lineStart, char* lineEnd, TOnLine& onLine) {
    if (pendingTotal_ == 0) {
      const size_t n = static_cast<size_t>(lineEnd - lineStart);
      if (n != 0 && n <= maxLineLength_) Emit(lineStart, n, onLine);
      return;
    }
    Append(lineStart, lineEnd);
    const size_t total = pendingTotal_;
    pendingTotal_ = 0;
    if (total <= maxLineLength_) Emit(pending_.data(), total, onLine);
  }

  template <class TOnLine>
  void Emit(char* text, size_t length, TOnLine& onLine) {
    if (header_) {
      header_->assign(text, length);
      header_ = nullptr;
      return;
    }
    onLine(text, length);
  }

  size_t maxLineLength_ = 2048;
  std::vector<char> pending_;
  size_t pendingTotal_ = 0;
  std::string* header_ = nullptr;
};

}  // namespace brenvik
