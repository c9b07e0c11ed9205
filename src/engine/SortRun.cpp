// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SortRun.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/Random.h"
#include "engine/TempFile.h"

namespace brenvik {

namespace {
// Record offsets are 32-bit; a larger memory limit is cut to this.
constexpr uint64_t kMaxArena = uint64_t{1} << 31;
// Below this many lines a second thread costs more than it saves.
constexpr size_t kParallelThreshold = 16384;
}  // namespace

// A maxLines of 0 becomes 1, so a run always holds at least one line; maxMem_ is cut to 2^31 so
// every arena offset fits the 32-bit record offset.
TSortRun::TSortRun(uint64_t maxLines, uint64_t maxMem)
    : maxLines_(maxLines == 0 ? 1 : maxLines), maxMem_(std::min(maxMem, kMaxArena)) {
  // Fits keeps arenaUsed_ below maxMem_ once the run holds a line, but an empty run takes any
  // line, so the extra room covers that first line whatever its size.
  arenaCapacity_ = static_cast<size_t>(maxMem_) + TLineKeyer::kMaxLineLength + TLineKeyer::kKeyRoom;
  // Pages of the arena are only touched as lines arrive, so a generous limit costs no memory.
  arena_ = std::make_unique_for_overwrite<char[]>(arenaCapacity_);
}

// Only the counters are reset; the arena and the vectors keep their memory for the next run, and
// Sort resizes entries_ itself.
void TSortRun::Clear() noexcept {
  records_.clear();
  arenaUsed_ = 0;
  outputBytes_ = 0;
}

bool TSortRun::Fits(const TLineRef& line) const noexcept {
  if (records_.empty()) return true;
  if (records_.size() >= maxLines_) return false;
  // The bounds are strict: with maxMem_ 1000, arenaUsed_ 990 and a 10-byte line, 1000 >= 1000
  // refuses it. The output check adds 2 for the "\r\n" each line gets.
  if (arenaUsed_ + line.StoredLength >= maxMem_) return false;
  if (outputBytes_ + line.LineLength + 2 >= maxMem_) return false;
  return true;
}

void TSortRun::Add(const TLineRef& line) {
  if (records_.size() == records_.capacity())
    records_.reserve(records_.size() + std::min<size_t>(maxLines_, std::max<size_t>(8192, records_.size())));
  std::memcpy(arena_.get() + arenaUsed_, line.Text, line.StoredLength);
  records_.push_back({static_cast<uint32_t>(arenaUsed_), line.StoredLength, line.LineLength, line.KeyMark,
                      line.KeyStart});
  arenaUsed_ += line.StoredLength;
  // The 2 counts the "\r\n" each line gets on output, as OutputBytes reports.
  outputBytes_ += line.LineLength + 2u;
}

// Prefixes decide most comparisons without reading line text; the input index as last key makes
// the order total, so the unstable std::sort still gives a stable result and no two entries ever
// compare equal.
bool TSortRun::EntryLess(const TSortOrder& order, const TEntry& a, const TEntry& b) const noexcept {
  if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
  const int c = order.Compare(Line(a.Index), Line(b.Index));
  if (c != 0) return c < 0;
  return a.Index < b.Index;
}

void TSortRun::SortRange(const TSortOrder& order, size_t begin, size_t end) {
  // Each entry starts as its own input position; entries_ must already hold Count() slots.
  for (size_t i = begin; i < end; ++i) entries_[i] = {order.Prefix(Line(i)), static_cast<uint32_t>(i)};
  std::sort(entries_.begin() + static_cast<ptrdiff_t>(begin), entries_.begin() + static_cast<ptrdiff_t>(end),
            [&](const TEntry& a, const TEntry& b) { return EntryLess(order, a, b); });
}

// Because EntryLess never finds two entries equal, both threads agree on where the halves split:
// the front fills out[0, n/2), the back fills out[n/2, n) (n = 5: k = 0,1 and k = 4,3,2).
void TSortRun::MergeHalf(const TSortOrder& order, size_t mid, bool front) {
  const size_t n = entries_.size();
  const TEntry* a = entries_.data();
  const TEntry* b = entries_.data() + mid;
  const size_t na = mid, nb = n - mid;
  TEntry* out = scratch_.data();
  if (front) {
    size_t i = 0, j = 0;
    for (size_t k = 0; k < n / 2; ++k) {
      if (j >= nb || (i < na && !EntryLess(order, b[j], a[i])))
        out[k] = a[i++];
      else
        out[k] = b[j++];
    }
  } else {
    size_t i = na, j = nb;  // one past the next candidates
    for (size_t k = n; k-- > n / 2;) {
      if (j == 0 || (i > 0 && EntryLess(order, b[j - 1], a[i - 1])))
        out[k] = a[--i];
      else
        out[k] = b[--j];
    }
  }
}

void TSortRun::Sort(const TSortOrder& order, bool twoThreads) {
  const size_t n = records_.size();
  entries_.resize(n);
  if (!twoThreads || n < kParallelThreshold) {
    SortRange(order, 0, n);
    return;
  }
  const size_t mid = n / 2;
  {
    // The thread captures by reference and is joined before the block ends; the two halves are
    // disjoint ranges of entries_.
    std::thread second([&] { SortRange(order, mid, n); });
    SortRange(order, 0, mid);
    second.join();
  }
  scratch_.resize(n);
  {
    std::thread second([&] { MergeHalf(order, mid, false); });
    MergeHalf(order, mid, true);
    second.join();
  }
  // The merged order moves into entries_; scratch_ keeps the old buffer for reuse.
  entries_.swap(scratch_);
}

bool TSortRun::EqualToPrevious(const TSortOrder& order, size_t i) const noexcept {
  const TEntry& a = entries_[i - 1];
  const TEntry& b = entries_[i];
  return a.Prefix == b.Prefix && order.Compare(Line(a.Index), Line(b.Index)) == 0;
}

void TSortRun::ShuffleTies(const TSortOrder& order) {
  const size_t n = entries_.size();
  size_t groupStart = 0;
  // i runs to n inclusive so the last group is closed too. Each group gets a Fisher–Yates shuffle:
  // for [3, 6), k = 3 swaps slot 5 with one of 3..5, then k = 2 swaps slot 4 with one of 3..4.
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
