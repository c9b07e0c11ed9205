// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sort/SortRun.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/runtime/Random.h"
#include "engine/sort/TempFile.h"

namespace brenvik {

namespace {
// Arena offsets are 32-bit; a larger memory limit is cut to this.
constexpr uint64_t kMaxArena = uint64_t{1} << 31;
// Below this many lines a second thread costs more than it saves.
constexpr size_t kParallelThreshold = 16384;
}  // namespace

TSortRun::TSortRun(uint64_t maxLines, uint64_t maxMem)
    : maxLines_(maxLines == 0 ? 1 : maxLines), maxMem_(std::min(maxMem, kMaxArena)) {
  // Stored bytes stay below MaxMem; the line headers come on top. Pages of the arena are only
  // touched as lines arrive, so a generous size costs no memory.
  const uint64_t headers = std::min<uint64_t>(maxLines_, maxMem_ + 1) * sizeof(THeader);
  arenaCapacity_ = static_cast<size_t>(std::min<uint64_t>(maxMem_ + headers, kMaxArena)) +
                   TLineKeyer::kMaxLineLength + TLineKeyer::kKeyRoom + sizeof(THeader);
  arena_ = std::unique_ptr<char[], TArenaDeleter>(static_cast<char*>(AllocateLarge(arenaCapacity_)),
                                                  TArenaDeleter{arenaCapacity_});
  // As many entries as a run can hold (each line stores at least one byte): no reallocation,
  // and only the pages used are touched.
  entries_.reserve(static_cast<size_t>(std::min<uint64_t>(maxLines_, maxMem_ + 1)));
}

void TSortRun::Clear() noexcept {
  entries_.clear();
  arenaUsed_ = 0;
  storedBytes_ = 0;
  outputBytes_ = 0;
}

bool TSortRun::Fits(const TLineRef& line) const noexcept {
  if (entries_.empty()) return true;
  if (entries_.size() >= maxLines_) return false;
  if (storedBytes_ + line.StoredLength >= maxMem_) return false;
  if (outputBytes_ + line.LineLength + 2 >= maxMem_) return false;
  return arenaUsed_ + sizeof(THeader) + line.StoredLength <= arenaCapacity_;
}

void TSortRun::Add(const TLineRef& line) {
  const THeader header{line.StoredLength, line.LineLength, line.KeyMark, line.KeyStart};
  char* at = arena_.get() + arenaUsed_;
  std::memcpy(at, &header, sizeof header);
  std::memcpy(at + sizeof header, line.Text, line.StoredLength);
  entries_.push_back({0, static_cast<uint32_t>(arenaUsed_)});
  arenaUsed_ += sizeof header + line.StoredLength;
  storedBytes_ += line.StoredLength;
  outputBytes_ += line.LineLength + 2u;
}

bool TSortRun::EntryLess(const TSortOrder& order, const TEntry& a, const TEntry& b) const noexcept {
  const int c = order.Compare(LineAt(a.Offset), LineAt(b.Offset));
  if (c != 0) return c < 0;
  return a.Offset < b.Offset;
}

namespace {
// (prefix, offset) as one integer order: the tie-break on the input position keeps the sort stable.
inline bool IntLess(const uint64_t prefixA, uint32_t indexA, uint64_t prefixB, uint32_t indexB) {
  return prefixA != prefixB ? prefixA < prefixB : indexA < indexB;
}
// Groups this small are sorted by comparing the lines.
constexpr size_t kSmallGroup = 16;
// Groups this large are sorted by radix; smaller ones by comparing (prefix, index).
constexpr size_t kRadixGroup = 2048;
}  // namespace

// Stable sort of `n` entries by Prefix (least significant digit first, 11 bits a pass; digits
// that are the same in every entry are skipped). Entries with equal prefixes keep their order.
void TSortRun::RadixSort(TEntry* data, TEntry* scratch, size_t n) {
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBits;
  constexpr int kPasses = (64 + kBits - 1) / kBits;
  if (n < 2) return;
  uint64_t differing = 0;
  const uint64_t firstPrefix = data[0].Prefix;
  std::array<uint32_t, kPasses * kBuckets> counts{};
  for (size_t i = 0; i < n; ++i) {
    const uint64_t prefix = data[i].Prefix;
    differing |= prefix ^ firstPrefix;
    for (int pass = 0; pass < kPasses; ++pass)
      ++counts[pass * kBuckets + ((prefix >> (pass * kBits)) & (kBuckets - 1))];
  }
  TEntry* from = data;
  TEntry* to = scratch;
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kBits;
    if (((differing >> shift) & (kBuckets - 1)) == 0) continue;
    uint32_t* count = counts.data() + pass * kBuckets;
    uint32_t offset = 0;
    for (size_t b = 0; b < kBuckets; ++b) offset += std::exchange(count[b], offset);
    for (size_t i = 0; i < n; ++i) to[count[(from[i].Prefix >> shift) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from != data) std::memcpy(data, from, n * sizeof(TEntry));
}

void TSortRun::SortGroupByPrefix(size_t begin, size_t end) {
  if (end - begin >= kRadixGroup) {
    RadixSort(entries_.data() + begin, scratch_.data() + begin, end - begin);
  } else {
    std::sort(
        entries_.begin() + static_cast<ptrdiff_t>(begin), entries_.begin() + static_cast<ptrdiff_t>(end),
        [](const TEntry& a, const TEntry& b) { return IntLess(a.Prefix, a.Offset, b.Prefix, b.Offset); });
  }
}

void TSortRun::PrefixAndSort(const TSortOrder& order, size_t begin, size_t end) {
  bool more = false;
  for (size_t i = begin; i < end; ++i)
    entries_[i].Prefix = order.PrefixLevel(LineAt(entries_[i].Offset), 0, more);
  SortGroupByPrefix(begin, end);
}

void TSortRun::RefineRange(const TSortOrder& order, size_t begin, size_t end) {
  size_t groupStart = begin;
  for (size_t i = begin + 1; i <= end; ++i) {
    if (i < end && entries_[i].Prefix == entries_[groupStart].Prefix) continue;
    if (i - groupStart > 1) RefineGroup(order, groupStart, i, 1);
    groupStart = i;
  }
}

void TSortRun::RefineGroup(const TSortOrder& order, size_t begin, size_t end, size_t level) {
  const auto first = entries_.begin() + static_cast<ptrdiff_t>(begin);
  const auto last = entries_.begin() + static_cast<ptrdiff_t>(end);
  if (end - begin <= kSmallGroup) {
    // Insertion sort by the lines; the group's prefixes stay equal, as equal keys need.
    for (auto i = first + 1; i < last; ++i) {
      const TEntry value = *i;
      auto j = i;
      for (; j > first && EntryLess(order, value, *(j - 1)); --j) *j = *(j - 1);
      *j = value;
    }
    return;
  }
  bool anyMore = false;
  for (size_t i = begin; i < end; ++i) {
    PrefetchLine(i + 8);
    bool more = false;
    entries_[i].Prefix = order.PrefixLevel(LineAt(entries_[i].Offset), level, more);
    anyMore |= more;
  }
  // The group is in input order (the previous level broke its ties by index): a stable sort by
  // the new prefix keeps equal ones so.
  SortGroupByPrefix(begin, end);
  size_t groupStart = begin;
  for (size_t i = begin + 1; i <= end; ++i) {
    if (i < end && entries_[i].Prefix == entries_[groupStart].Prefix) continue;
    if (i - groupStart > 1) {
      if (anyMore) {
        RefineGroup(order, groupStart, i, level + 1);
      } else if (order.Rows()) {  // equal keys: the rows tie-break decides
        std::sort(entries_.begin() + static_cast<ptrdiff_t>(groupStart),
                  entries_.begin() + static_cast<ptrdiff_t>(i),
                  [&](const TEntry& a, const TEntry& b) { return EntryLess(order, a, b); });
      }
    }
    groupStart = i;
  }
}

void TSortRun::MergeHalf(size_t mid, bool front) {
  const size_t n = entries_.size();
  const TEntry* a = entries_.data();
  const TEntry* b = entries_.data() + mid;
  const size_t na = mid, nb = n - mid;
  TEntry* out = scratch_.data();
  const auto less = [](const TEntry& x, const TEntry& y) {
    return IntLess(x.Prefix, x.Offset, y.Prefix, y.Offset);
  };
  if (front) {
    size_t i = 0, j = 0;
    for (size_t k = 0; k < n / 2; ++k) {
      if (j >= nb || (i < na && !less(b[j], a[i])))
        out[k] = a[i++];
      else
        out[k] = b[j++];
    }
  } else {
    size_t i = na, j = nb;  // one past the next candidates
    for (size_t k = n; k-- > n / 2;) {
      if (j == 0 || (i > 0 && less(b[j - 1], a[i - 1])))
        out[k] = a[--i];
      else
        out[k] = b[--j];
    }
  }
}

bool TSortRun::InOrder(const TSortOrder& order) noexcept {
  // Lines already in order (a sorted input) need no sort: one pass in input order finds out,
  // and on unsorted data it stops at the first line out of place.
  bool more = false;
  TLineRef previous{};
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TLineRef line = LineAt(entries_[i].Offset);
    entries_[i].Prefix = order.PrefixLevel(line, 0, more);
    if (i > 0 && (entries_[i].Prefix < entries_[i - 1].Prefix ||
                  (entries_[i].Prefix == entries_[i - 1].Prefix && order.Compare(previous, line) > 0)))
      return false;
    previous = line;
  }
  return true;
}

void TSortRun::Sort(const TSortOrder& order, bool twoThreads) {
  const size_t n = entries_.size();
  if (InOrder(order)) return;
  scratch_.resize(n);
  if (!twoThreads || n < kParallelThreshold) {
    PrefixAndSort(order, 0, n);
    RefineRange(order, 0, n);
    return;
  }
  // Level 0 on two threads, one half each, merged from both ends on two threads; then the groups
  // of equal prefixes are refined on two threads, split at a group boundary near the middle.
  const size_t mid = n / 2;
  {
    std::thread second([&] { PrefixAndSort(order, mid, n); });
    PrefixAndSort(order, 0, mid);
    second.join();
  }
  {
    std::thread second([&] { MergeHalf(mid, false); });
    MergeHalf(mid, true);
    second.join();
  }
  entries_.swap(scratch_);
  size_t split = mid;
  while (split < n && entries_[split].Prefix == entries_[split - 1].Prefix) ++split;
  if (split == n) {
    split = mid;
    while (split > 0 && entries_[split].Prefix == entries_[split - 1].Prefix) --split;
  }
  {
    std::thread second([&] { RefineRange(order, split, n); });
    RefineRange(order, 0, split);
    second.join();
  }
}

size_t TSortRun::FormatLines(const TSortOrder& order, size_t begin, size_t end, bool dedup,
                             const TLineRef* previous, char* out, uint64_t& dropped) const noexcept {
  char* p = out;
  for (size_t i = begin; i < end; ++i) {
    PrefetchLine(i + 8);
    const TLineRef line = LineAt(entries_[i].Offset);
    if (dedup) {
      const bool duplicate =
          i == 0 ? previous != nullptr && order.Compare(*previous, line) == 0 : EqualToPrevious(order, i);
      if (duplicate) {
        ++dropped;
        continue;
      }
    }
    std::memcpy(p, line.Text, line.LineLength);
    p[line.LineLength] = '\r';
    p[line.LineLength + 1] = '\n';
    p += line.LineLength + 2u;
  }
  return static_cast<size_t>(p - out);
}

bool TSortRun::EqualToPrevious(const TSortOrder& order, size_t i) const noexcept {
  const TEntry& a = entries_[i - 1];
  const TEntry& b = entries_[i];
  return a.Prefix == b.Prefix && order.Compare(LineAt(a.Offset), LineAt(b.Offset)) == 0;
}

void TSortRun::ShuffleTies(const TSortOrder& order) {
  const size_t n = entries_.size();
  size_t groupStart = 0;
  for (size_t i = 1; i <= n; ++i) {
    if (i < n && EqualToPrevious(order, i)) continue;
    for (size_t k = i - groupStart; k > 1; --k) {
      const size_t pick = groupStart + static_cast<size_t>(RandomBelow(k));
      std::swap(entries_[groupStart + k - 1], entries_[pick]);
    }
    groupStart = i;
  }
}

}  // namespace brenvik
