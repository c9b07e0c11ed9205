// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace brenvik {

// The domains seen so far in one run of "No duplicate domains". The texts live in pooled
// chunks that never move (so no entry needs rebasing) and are found through an open-addressing
// hash table, so a run with millions of distinct domains stays linear. Compared byte for byte.
class TSeenDomainSet {
 public:
  // `initialBytes`: size of the first pool chunk (the out block size); later chunks take 64 KiB.
  explicit TSeenDomainSet(size_t initialBytes = 65536);

  // Adds `domain`; returns false when it was already present.
  bool Insert(std::string_view domain);
  bool Contains(std::string_view domain) const;
  size_t Size() const noexcept { return count_; }
  void Clear();

 private:
  static uint64_t Hash(std::string_view text) noexcept;
  size_t FindSlot(std::string_view text, uint64_t hash) const noexcept;
  std::string_view Store(std::string_view text);
  void Grow();

  struct TSlot {
    const char* Text = nullptr;
    uint32_t Length = 0;
    uint32_t HashLow = 0;
  };
  std::vector<TSlot> slots_;
  size_t count_ = 0;
  size_t firstChunk_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunkUsed_ = 0, chunkSize_ = 0;
};

}  // namespace brenvik
