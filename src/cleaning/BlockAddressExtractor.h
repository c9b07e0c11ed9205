// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "cleaning/AddressEmitter.h"

namespace brenvik {

// ExtractAddressesFromBlock: the block handler of "Extract And Clean" on plain text. Finds
// every '@' of a file read block by block and turns it into exactly one result line, one
// rejected text or one counted duplicate. Memory is bounded by the line length: bytes near the
// end of a block are carried over (at most 2 x maxLineLength) and scanned with the next one.
//
// Positions are counted in a virtual text: the carry-over followed by the new block.
// Invariant between blocks: `carry_` holds the bytes after the last position that was fully
// handled; none of them belongs to a candidate already emitted.
class TBlockAddressExtractor {
 public:
  // `maxLineLength`: the longest candidate, and the room kept at the end of a block (>= 2).
  TBlockAddressExtractor(TAddressEmitter& emitter, size_t maxLineLength);

  // Forgets the carry-over (before each file).
  void Reset() noexcept { carryLength_ = 0; }

  // Scans one block; `isLast` for the last block of the file.
  void ExtractAddressesFromBlock(const char* data, size_t length, bool isLast);

  size_t CarryLength() const noexcept { return carryLength_; }

 private:
  // One candidate around the '@' at virtual index `at`, whose bytes are readable through
  // `base` (virtual index i is base[i - baseIndex]); returns the virtual index of its last byte.
  size_t HandleCandidate(const char* base, size_t baseIndex, size_t at, size_t total, size_t previousEnd);

  TAddressEmitter& emitter_;
  TAddressCharClasses classes_;
  bool allowAolSpaces_;
  size_t maxLineLength_;
  std::vector<char> carry_;
  size_t carryLength_ = 0;
  std::vector<char> joint_;    // carry-over followed by the head of the block
  std::vector<char> scratch_;  // one candidate, NUL-terminated
};

}  // namespace brenvik
