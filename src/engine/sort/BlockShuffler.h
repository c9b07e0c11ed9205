// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

// Gathers text units (lines, or several lines joined by CR LF) in `buffer` and, whenever it is
// full, writes them in random order (forward Fisher-Yates, the program's generator) to a new block
// file named by `nameFor(number of block files so far)`, added to `files`. A unit larger than the
// whole buffer becomes a block of its own.
class TBlockShuffler {
 public:
  using TNameFor = std::function<TFileName(size_t)>;

  TBlockShuffler(std::vector<char>& buffer, std::vector<TFileName>& files, TNameFor nameFor)
      : buffer_(buffer), files_(files), nameFor_(std::move(nameFor)) {}

  void Add(const char* text, size_t length);
  // Shuffles and writes the units gathered so far (nothing when there are none).
  void Flush();

 private:
  struct TSpan {
    size_t Start, Length;
  };
  void WriteBlock(std::vector<TSpan>& units, const std::string* single);

  std::vector<char>& buffer_;
  std::vector<TFileName>& files_;
  TNameFor nameFor_;
  std::vector<TSpan> units_;
  size_t used_ = 0;
  std::string spill_;
};

}  // namespace brenvik
