// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brenvik {

// Marks the line ends of `data`: bit i of the bitmap is set when data[i] is CR or LF, except
// for the LF of a CR LF pair (it would only end an empty line). Writes (length + 63) / 64 words;
// bits past `length` are zero. Uses AVX2 where the processor has it.
void MarkLineEnds(const char* data, size_t length, uint64_t* bitmap) noexcept;

// Line assembly shared by every block handler. Every CR and every LF ends a line, so the
// pairs CR LF and LF CR end one line followed by an empty one, and empty lines are never handed
// on. (The bitmap leaves out the LF of CR LF; the line after such a CR then starts with that
// LF, which is skipped: no other line can start with an LF.) A line longer than `maxLineLength` bytes is
// dropped whole, also when it spans blocks. A finished line is handed to the callback as (char* text, size_t
// length) without its line end; the text lies in the caller's block or in the assembler's own buffer and may
// be changed in place, but is valid only during the call. Callers that report over-long lines pass an
// `onTooLong()` callback, called once for each line that is dropped for its length.
//
// Invariant: `pendingTotal_` bytes of an unfinished line have been seen since the last line
// end; the first min(pendingTotal_, maxLineLength + 2) of them are in `pending_`.
class TLineAssembler {
 public:
  // The default over-long line callback: such lines are simply dropped.
  struct TIgnoreTooLong {
    void operator()() const noexcept {}
  };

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

  template <class TOnLine, class TOnTooLong = TIgnoreTooLong>
  void Feed(char* data, size_t length, TOnLine&& onLine, TOnTooLong&& onTooLong = TOnTooLong{}) {
    const size_t words = (length + 63) / 64;
    if (bitmap_.size() < words) bitmap_.resize(words);
    MarkLineEnds(data, length, bitmap_.data());
    const uint64_t* bitmap = bitmap_.data();
    char* lineStart = data;
    size_t w = 0;
    uint64_t mask = words ? bitmap[0] : 0;
    // The general path until the pending line and the header capture are done with.
    while (pendingTotal_ != 0 || header_ != nullptr) {
      while (!mask && ++w < words) mask = bitmap[w];
      if (!mask) break;
      char* const lineEnd = data + w * 64 + static_cast<size_t>(__builtin_ctzll(mask));
      mask &= mask - 1;
      Finished(lineStart, lineEnd, onLine, onTooLong);
      lineStart = lineEnd + 1;
    }
    // The hot path: whole lines inside the block, handed on where they stand. Line-end
    // positions are first flattened for a batch of words, so the per-line loop has a known
    // trip count instead of one hard-to-predict branch per 64 bytes.
    const size_t maxLength = maxLineLength_;
    // The rest of the word the general path stopped in (or the whole first word).
    while (mask) {
      char* const lineEnd = data + w * 64 + static_cast<size_t>(__builtin_ctzll(mask));
      mask &= mask - 1;
      const size_t skip = *lineStart == '\n';
      const size_t n = static_cast<size_t>(lineEnd - lineStart) - skip;
      if (n - 1 < maxLength)
        onLine(lineStart + skip, n);  // n == 0 wraps around: empty lines are dropped
      else if (n != 0)
        onTooLong();
      lineStart = lineEnd + 1;
    }
    ++w;
    uint32_t positions[kBatchWords * 64 + 4];
    for (; w < words; w += kBatchWords) {
      const size_t batchEnd = w + kBatchWords < words ? w + kBatchWords : words;
      size_t count = 0;
      for (size_t k = w; k < batchEnd; ++k)
        count += FlattenWord(bitmap[k], static_cast<uint32_t>(k * 64), positions + count);
      for (size_t i = 0; i < count; ++i) {
        char* const lineEnd = data + positions[i];
        const size_t skip = *lineStart == '\n';
        const size_t n = static_cast<size_t>(lineEnd - lineStart) - skip;
        if (n - 1 < maxLength)
          onLine(lineStart + skip, n);
        else if (n != 0)
          onTooLong();
        lineStart = lineEnd + 1;
      }
    }
    Append(lineStart, data + length);
  }

  // Ends a pending line as if a line end followed (at the end of the last block).
  template <class TOnLine, class TOnTooLong = TIgnoreTooLong>
  void Finish(TOnLine&& onLine, TOnTooLong&& onTooLong = TOnTooLong{}) {
    if (pendingTotal_ == 0) return;
    const size_t total = pendingTotal_;
    pendingTotal_ = 0;
    if (total <= maxLineLength_)
      Emit(pending_.data(), total, onLine);
    else
      onTooLong();
  }

 private:
  static constexpr size_t kBatchWords = 64;

  // Writes the positions of the set bits of `bits` (offset by `base`) to `out`, which has room
  // for 4 more entries than bits are set; returns the number of set bits.
  static size_t FlattenWord(uint64_t bits, uint32_t base, uint32_t* out) noexcept {
    const size_t count = static_cast<size_t>(__builtin_popcountll(bits));
    // OR-ing the top bit keeps ctz defined once the real bits are used up; the extra entries
    // lie past `count` and are overwritten by the next word.
    for (int k = 0; k < 4; ++k) {
      out[k] = base + static_cast<uint32_t>(__builtin_ctzll(bits | (uint64_t{1} << 63)));
      bits &= bits - 1;
    }
    for (size_t k = 4; k < count; ++k) {
      out[k] = base + static_cast<uint32_t>(__builtin_ctzll(bits));
      bits &= bits - 1;
    }
    return count;
  }

  void Append(const char* from, const char* to) {
    if (pendingTotal_ == 0 && from < to && *from == '\n') ++from;
    const size_t n = static_cast<size_t>(to - from);
    if (n == 0) return;
    const size_t room = pending_.size() > pendingTotal_ ? pending_.size() - pendingTotal_ : 0;
    if (room) std::memcpy(pending_.data() + pendingTotal_, from, n < room ? n : room);
    pendingTotal_ += n;
  }

  template <class TOnLine, class TOnTooLong>
  void Finished(char* lineStart, char* lineEnd, TOnLine& onLine, TOnTooLong& onTooLong) {
    if (pendingTotal_ == 0) {
      if (lineStart < lineEnd && *lineStart == '\n') ++lineStart;
      const size_t n = static_cast<size_t>(lineEnd - lineStart);
      if (n != 0 && n <= maxLineLength_)
        Emit(lineStart, n, onLine);
      else if (n != 0)
        onTooLong();
      return;
    }
    Append(lineStart, lineEnd);
    const size_t total = pendingTotal_;
    pendingTotal_ = 0;
    if (total <= maxLineLength_)
      Emit(pending_.data(), total, onLine);
    else
      onTooLong();
  }

  template <class TOnLine>
  void Emit(char* text, size_t length, TOnLine& onLine) {
    if (__builtin_expect(header_ != nullptr, 0)) {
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
  std::vector<uint64_t> bitmap_;
};

}  // namespace brenvik
