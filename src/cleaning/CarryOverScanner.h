// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

namespace brenvik {

// Receives the items a scanner finds, one at a time (without line end).
class IItemSink {
 public:
  virtual ~IItemSink() = default;
  virtual void WriteItem(const char* text, size_t length) = 0;
};

// Block driver of the scanners that look around one kind of byte (a '.'): a file arrives block
// by block, and an item may straddle two blocks. Positions run over a virtual text made of the
// carry-over followed by the block. Only positions up to the limit are examined (the end of the
// last block, else `hold` bytes before the block's end), so every examined position has its
// right-hand context in the text; the carry-over keeps the unexamined tail plus up to
// `leftReach` bytes before it as left-hand context. Memory is bounded by hold + leftReach plus
// the scanner's right reach, whatever the block size.
class TCarryOverScanner {
 public:
  // `leftReach`: how far a scanner looks left of an examined position; `rightReach`: how far it
  // reads right of it (a position closer than that to the text end sees the shorter text);
  // `hold`: bytes kept back from the end of a block that is not the last (at least rightReach).
  TCarryOverScanner(size_t leftReach, size_t rightReach, size_t hold);
  virtual ~TCarryOverScanner() = default;
  TCarryOverScanner(const TCarryOverScanner&) = delete;
  TCarryOverScanner& operator=(const TCarryOverScanner&) = delete;

  // Forgets the carry-over (before each file); also calls ResetFile.
  void Reset();
  // Scans one block; `isLast` for the last block of the file.
  void ScanBlock(const char* data, size_t length, bool isLast);

  size_t CarryLength() const noexcept { return carry_.size(); }

 protected:
  // Examines the positions from `from` up to (excluding) `to` of `text[0, length)`; may read
  // `leftReach` bytes before and `rightReach` bytes after an examined position (bounded by the
  // text). Returns where scanning continues: `to`, or beyond it when an item ran past `to`.
  virtual size_t ScanText(const char* text, size_t length, size_t from, size_t to) = 0;
  // Per-file state of the scanner.
  virtual void ResetFile() {}

 private:
  size_t leftReach_, rightReach_, hold_;
  std::vector<char> carry_;   // left context followed by the unexamined tail
  size_t carryScanFrom_ = 0;  // first unexamined position in carry_
  std::vector<char> joint_;   // carry-over followed by the head of the block
};

}  // namespace brenvik
