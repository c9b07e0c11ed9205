// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sort/HugePageAllocator.h"
#include "engine/sort/SortOrder.h"

namespace brenvik {

// One run of the external sort held in memory: each line's key positions (an 8-byte header)
// and stored bytes one after the other in one arena, and one sort entry per line.
//
// The sort is stable in input order: every comparison that finds two keys equal falls back to
// the lines' input positions (their arena offsets grow with the input), so equal keys keep
// their input order whatever the algorithm. It is a most-significant-first sort on 8-byte
// slices of the key (TSortOrder::PrefixLevel): (slice, offset) pairs are sorted as integers
// (a stable radix sort), and each group of equal slices is sorted again by the next slice, so
// comparisons stay inside the entry array and a line's text is read once per slice. Only
// small groups and the "rows" tie-break compare the lines themselves. A line's header lies next
// to its text, so reaching a line costs one cache miss.
class TSortRun {
 public:
  // `maxLines` and `maxMem` are the sorter's MaxLines and MaxMem.
  TSortRun(uint64_t maxLines, uint64_t maxMem);

  void Clear() noexcept;
  size_t Count() const noexcept { return entries_.size(); }
  bool Empty() const noexcept { return entries_.empty(); }
  // Bytes the run's lines take in a file (each line + 2).
  uint64_t OutputBytes() const noexcept { return outputBytes_; }

  // Whether `line` may join the run: fewer than MaxLines lines are held, and neither the stored
  // bytes nor the output bytes of the run would reach MaxMem with it. An empty run takes any line.
  bool Fits(const TLineRef& line) const noexcept;
  // Copies the line's keys and stored bytes into the arena.
  void Add(const TLineRef& line);

  // Sorts the run by `order`, stable in input order; with `twoThreads` the work is shared by
  // two threads. Afterwards SortedLine(i) is the i-th line in order.
  void Sort(const TSortOrder& order, bool twoThreads);
  // Random-ties mode: after Sort, puts every group of equal lines in random order (uniform, drawn
  // from the program's generator on the calling thread).
  void ShuffleTies(const TSortOrder& order);
  TLineRef SortedLine(size_t i) const noexcept { return LineAt(entries_[i].Offset); }
  // Whether the i-th and the (i-1)-th line in order compare equal. REQUIRES: 0 < i < Count().
  bool EqualToPrevious(const TSortOrder& order, size_t i) const noexcept;

  // Copies the lines [begin, end) in order, each followed by "\r\n", to `out` (room for their
  // output bytes). With `dedup`, a line equal to the line before it in order is left out and
  // counted in `dropped`; the first line of the run is compared with `previous` (may be null).
  // Returns the bytes written. Thread-safe for disjoint ranges after Sort.
  size_t FormatLines(const TSortOrder& order, size_t begin, size_t end, bool dedup, const TLineRef* previous,
                     char* out, uint64_t& dropped) const noexcept;

 private:
  struct THeader {
    uint16_t StoredLength;
    uint16_t LineLength;
    uint16_t KeyMark;
    uint16_t KeyStart;
  };
#pragma pack(push, 4)
  struct TEntry {
    uint64_t Prefix;
    uint32_t Offset;  // of the line's header in the arena; grows with the input position
  };
#pragma pack(pop)
  static_assert(sizeof(THeader) == 8 && sizeof(TEntry) == 12);

  TLineRef LineAt(uint32_t offset) const noexcept {
    THeader h;
    std::memcpy(&h, arena_.get() + offset, sizeof h);
    return {arena_.get() + offset + sizeof h, h.StoredLength, h.LineLength, h.KeyMark, h.KeyStart};
  }
  void PrefetchLine(size_t i) const noexcept {
    if (i < entries_.size()) __builtin_prefetch(arena_.get() + entries_[i].Offset);
  }

  // Sets the level-0 prefixes while checking whether the lines are in order already.
  bool InOrder(const TSortOrder& order) noexcept;
  static void RadixSort(TEntry* data, TEntry* scratch, size_t n);
  // Sorts entries [begin, end), which are in input order, stably by prefix.
  void SortGroupByPrefix(size_t begin, size_t end);
  // Level-0 prefixes of the lines [begin, end), sorted by (prefix, offset).
  void PrefixAndSort(const TSortOrder& order, size_t begin, size_t end);
  // Sorts every group of equal level-0 prefixes in [begin, end) by the next levels.
  void RefineRange(const TSortOrder& order, size_t begin, size_t end);
  // Sorts entries [begin, end), whose prefixes of the levels before `level` are equal.
  void RefineGroup(const TSortOrder& order, size_t begin, size_t end, size_t level);
  // Merges the sorted ranges [0, mid) and [mid, n) of entries_ into scratch_: `front` writes the
  // first half of the result from the front, otherwise the second half from the back.
  void MergeHalf(size_t mid, bool front);
  bool EntryLess(const TSortOrder& order, const TEntry& a, const TEntry& b) const noexcept;

  uint64_t maxLines_;
  uint64_t maxMem_;
  struct TArenaDeleter {
    size_t Bytes;
    void operator()(char* p) const noexcept { FreeLarge(p, Bytes); }
  };
  std::unique_ptr<char[], TArenaDeleter> arena_;
  size_t arenaCapacity_ = 0;
  size_t arenaUsed_ = 0;
  uint64_t storedBytes_ = 0;
  uint64_t outputBytes_ = 0;
  std::vector<TEntry, THugePageAllocator<TEntry>> entries_;
  std::vector<TEntry, THugePageAllocator<TEntry>> scratch_;
};

}  // namespace brenvik
