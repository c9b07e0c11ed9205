// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/LineAssembler.h"

namespace brenvik {

// Rewrites a text with one kind of line end. A line ends at a CR, at an LF or at a CR LF pair
// (also when the pair is split between two blocks); every line, empty ones included, is written
// with the new line end, the last one also when the text does not end with a line end. A line
// longer than `maxLineLength` bytes is dropped. The sink is called as sink(const char*, size_t).
class TLineBreakConverter {
 public:
  TLineBreakConverter(std::string_view lineEnd, size_t maxLineLength)
      : lineEnd_(lineEnd), maxLineLength_(maxLineLength) {}

  // Forgets a pending line (at the start of every file).
  void Reset() noexcept {
    pending_.clear();
    pendingTotal_ = 0;
    crPending_ = false;
  }

  template <class TSink>
  void Feed(const char* data, size_t length, TSink&& sink) {
    size_t pos = 0;
    if (crPending_ && length > 0 && data[0] == '\n') pos = 1;  // the LF of a CR LF pair
    crPending_ = false;
    const size_t words = (length + 63) / 64;
    if (bitmap_.size() < words) bitmap_.resize(words);
    MarkLineEnds(data, length, bitmap_.data());
    for (size_t w = 0; w < words; ++w) {
      for (uint64_t mask = bitmap_[w]; mask; mask &= mask - 1) {
        const size_t end = w * 64 + static_cast<size_t>(__builtin_ctzll(mask));
        if (end < pos) continue;  // the skipped LF of a pair split between blocks
        EndLine(data + pos, end - pos, sink);
        pos = end + 1;
        if (data[end] == '\r') {
          if (pos < length && data[pos] == '\n')
            ++pos;
          else if (pos == length)
            crPending_ = true;
        }
      }
    }
    Keep(data + pos, length - pos);
  }

  // The end of the text: a last line without a line end is written.
  template <class TSink>
  void Finish(TSink&& sink) {
    if (pendingTotal_ != 0) EndLine(nullptr, 0, sink);
    Reset();
  }

 private:
  template <class TSink>
  void EndLine(const char* text, size_t length, TSink& sink) {
    if (pendingTotal_ == 0) {
      if (length <= maxLineLength_) {
        sink(text, length);
        sink(lineEnd_.data(), lineEnd_.size());
      }
      return;
    }
    Keep(text, length);
    if (pendingTotal_ <= maxLineLength_) {
      sink(pending_.data(), pending_.size());
      sink(lineEnd_.data(), lineEnd_.size());
    }
    pending_.clear();
    pendingTotal_ = 0;
  }

  // Holds the start of an unfinished line, no more than one byte past the longest line.
  void Keep(const char* text, size_t length) {
    pendingTotal_ += length;
    const size_t room = maxLineLength_ + 1 > pending_.size() ? maxLineLength_ + 1 - pending_.size() : 0;
    pending_.append(text, length < room ? length : room);
  }

  std::string lineEnd_;
  size_t maxLineLength_;
  std::string pending_;
  uint64_t pendingTotal_ = 0;
  bool crPending_ = false;
  std::vector<uint64_t> bitmap_;
};

}  // namespace brenvik
