// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sort/BlockShuffler.h"

#include <algorithm>
#include <utility>

#include "engine/io/OutFile.h"
#include "engine/runtime/Random.h"

namespace brenvik {

void TBlockShuffler::Add(const char* text, size_t length) {
  // A unit that does not fit in the space left writes the gathered units first, so the buffer
  // starts again at offset 0; this also empties it before an oversized unit.
  if (used_ + length > buffer_.size()) Flush();
  if (length > buffer_.size()) {
    spill_.assign(text, length);
    // WriteBlock takes a non-const reference, which a temporary could not bind to.
    std::vector<TSpan> none;
    WriteBlock(none, &spill_);
    return;
  }
  std::copy(text, text + length, buffer_.data() + used_);
  units_.push_back({used_, length});
  used_ += length;
}

void TBlockShuffler::Flush() {
  if (!units_.empty()) WriteBlock(units_, nullptr);
  units_.clear();
  used_ = 0;
}

// Forward Fisher-Yates: position i takes a unit drawn uniformly from those not yet emitted.
void TBlockShuffler::WriteBlock(std::vector<TSpan>& units, const std::string* single) {
  // The name comes from the count before this block is recorded, so blocks are numbered 0, 1, 2 in
  // order.
  const TFileName name = nameFor_(files_.size());
  files_.push_back(name);
  TOutFile out;
  out.Open(name);
  if (single) {
    out.WriteLine(*single);
  } else {
    const char* base = buffer_.data();
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i) {
      // j lies in [i, n): for n = 3, i = 0 draws from 0..2, i = 1 from 1..2, and i = 2 keeps its
      // unit.
      const size_t j = i + static_cast<size_t>(RandomBelow(n - i));
      std::swap(units[i], units[j]);
      out.WriteLine(base + units[i].Start, units[i].Length);
    }
  }
  out.Close();
}

}  // namespace brenvik
