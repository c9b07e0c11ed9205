// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/SortOrder.h"

namespace brenvik {

// One run of the external sort held in memory: the lines' stored bytes in one arena, a 12-byte
// record per line, and the sort order as an array of line indexes.
//
// The sort is stable in input order: every comparison that finds two keys equal falls back to
// the lines' input positions, so equal keys keep their input order whatever the algorithm.
// It is a most-significant-first sort on 8-byte slices of the key (TSortOrder::PrefixLevel):
// (slice, index) pairs are sorted as integers, and each group of equal slices is sorted again
// by the next slice, so comparisons stay inside the entry array and the line text is read once
// per slice. Only small groups and the "rows" tie-break compare the lines themselves.
class TSortRun {
 public:
  // `maxLines` and `maxMem` are the sorter's MaxLines and MaxMem.
  TSortRun(uint64_t maxLines, uint64_t maxMem);

  void Clear() noexcept;
  size_t Count() const noexcept { return records_.size(); }
  bool Empty() const noexcept { return records_.empty(); }
  // Bytes the run's lines take in a file (each line + 2).
  uint64_t OutputBytes() const noexcept { return outputBytes_; }

  // Whether `line` may join the run: fewer than MaxLines lines are held, and neither the stored
  // bytes nor the output bytes of the run would reach MaxMem with it. An empty run takes any line.
  bool Fits(const TLineRef& line) const noexcept;
  // Copies the line's stored bytes into the arena.
  void Add(const TLineRef& line);

  // The line at input position `index`.
  TLineRef Line(size_t index) const noexcept {
    const TRecord& r = records_[index];
    return {arena_.get() + r.Offset, r.StoredLength, r.LineLength, r.KeyMark, r.KeyStart};
  }

  // Sorts the run by `order`, stable in input order; with `twoThreads` the two halves are sorted
  // on two threads and merged on two threads. Afterwards Sorted(i) is the input position of the
  // i-th line in order.
  void Sort(const TSortOrder& order, bool twoThreads);
  // Random-ties mode: after Sort, puts every group of equal lines in random order (uniform, drawn
  // from the program's generator on the calling thread).
  void ShuffleTies(const TSortOrder& order);
  uint32_t Sorted(size_t i) const noexcept { return entries_[i].Index; }
  // Copies the lines [begin, end) in order, each followed by "\r\n", to `out` (room for their
  // output bytes). With `dedup`, a line equal to the line before it in order is left out and
  // counted in `dropped`; the first line of the run is compared with `previous` (may be null).
  // Returns the bytes written. Thread-safe for disjoint ranges after Sort.
  size_t FormatLines(const TSortOrder& order, size_t begin, size_t end, bool dedup, const TLineRef* previous,
                     char* out, uint64_t& dropped) const noexcept;

  // Hints that the i-th line in order will be read soon: its record (call about 16 lines ahead)
  // or its text (about 8 lines ahead, after the record). Out-of-range positions are ignored.
  void PrefetchRecord(size_t i) const noexcept {
    if (i < entries_.size()) __builtin_prefetch(&records_[entries_[i].Index]);
  }
  void PrefetchText(size_t i) const noexcept {
    if (i < entries_.size()) __builtin_prefetch(arena_.get() + records_[entries_[i].Index].Offset);
  }
  // Whether the i-th and the (i-1)-th line in order compare equal. REQUIRES: 0 < i < Count().
  bool EqualToPrevious(const TSortOrder& order, size_t i) const noexcept;

 private:
  struct TRecord {
    uint32_t Offset;
    uint16_t StoredLength;
    uint16_t LineLength;
    uint16_t KeyMark;
    uint16_t KeyStart;
  };
#pragma pack(push, 4)
  struct TEntry {
    uint64_t Prefix;
    uint32_t Index;
  };
#pragma pack(pop)
  static_assert(sizeof(TRecord) == 12 && sizeof(TEntry) == 12);

  static void RadixSort(TEntry* data, TEntry* scratch, size_t n);
  // Sorts entries [begin, end), which are in input order, stably by prefix.
  void SortGroupByPrefix(size_t begin, size_t end);
  // Level-0 prefixes of the lines [begin, end), sorted by (prefix, index).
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
  std::unique_ptr<char[]> arena_;
  size_t arenaCapacity_ = 0;
  size_t arenaUsed_ = 0;
  uint64_t outputBytes_ = 0;
  std::vector<TRecord> records_;
  std::vector<TEntry> entries_;
  std::vector<TEntry> scratch_;
};

}  // namespace brenvik
