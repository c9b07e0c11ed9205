// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/VStringList.h"

#include <algorithm>
#include <limits>

#include "engine/text/AsciiCase.h"

namespace brenvik {

namespace {
constexpr uint32_t kMaxCount = std::numeric_limits<uint32_t>::max();
}  // namespace

int TVStringList::Compare(std::string_view a, std::string_view b) const noexcept {
  return caseSensitive_ ? CompareBytes(a, b) : CompareTextAscii(a, b);
}

bool TVStringList::Find(std::string_view s, int& index) const noexcept {
  size_t low = 0;
  size_t high = entries_.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const int c = Compare(entries_[mid].Text, s);
    if (c == 0) {
      index = static_cast<int>(mid);
      return true;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  index = static_cast<int>(low);
  return false;
}

int TVStringList::IndexOf(std::string_view s) const noexcept {
  int index;
  return Find(s, index) ? index : -1;
}

uint32_t TVStringList::AddToEntry(int index, uint32_t count) noexcept {
  uint32_t& current = entries_[static_cast<size_t>(index)].Count;
  const uint32_t before = current;
  current = count > kMaxCount - before ? kMaxCount : before + count;
  if (before == 1 && current != 1) --singleCount_;
  if (before != 1 && current == 1) ++singleCount_;
  return current;
}

void TVStringList::InsertAt(int index, std::string_view s, uint32_t count) {
  entries_.insert(entries_.begin() + index, TEntry{std::string(s), count});
  for (size_t k = 0; k < cacheSize_; ++k)
    if (cache_[k].Index >= index) ++cache_[k].Index;
  if (count == 1) ++singleCount_;
}

void TVStringList::EnterCache(uint32_t length, int index, uint32_t count) noexcept {
  if (cacheSize_ < kHotCacheSize) ++cacheSize_;
  size_t slot = cacheSize_ - 1;
  while (slot > 0 && cache_[slot - 1].Count < count) {
    cache_[slot] = cache_[slot - 1];
    --slot;
  }
  cache_[slot] = THotEntry{length, index, count};
}

int TVStringList::AddCounted(std::string_view s) {
  // 1. Hot cache: compare only entries of the same length.
  for (size_t k = 0; k < cacheSize_; ++k) {
    if (cache_[k].Length != s.size()) continue;
    const int index = cache_[k].Index;
    if (Compare(entries_[static_cast<size_t>(index)].Text, s) != 0) continue;
    const uint32_t count = AddToEntry(index, 1);
    const THotEntry hit{cache_[k].Length, index, count};
    while (k > 0 && cache_[k - 1].Count < count) {
      cache_[k] = cache_[k - 1];
      --k;
    }
    cache_[k] = hit;
    return index;
  }
  // 2. The sorted list.
  int index;
  uint32_t count = 1;
  if (Find(s, index))
    count = AddToEntry(index, 1);
  else
    InsertAt(index, s, 1);
  // 3. Into the cache.
  EnterCache(static_cast<uint32_t>(s.size()), index, count);
  return index;
}

int TVStringList::Add(std::string_view s, uint32_t count) {
  int index;
  if (!Find(s, index)) {
    InsertAt(index, s, count);
    return index;
  }
  const uint32_t total = AddToEntry(index, count);
  for (size_t k = 0; k < cacheSize_; ++k) {
    if (cache_[k].Index != index) continue;
    // Keep the slot order by count: move the entry up past lower counts.
    const THotEntry moved{cache_[k].Length, index, total};
    while (k > 0 && cache_[k - 1].Count < total) {
      cache_[k] = cache_[k - 1];
      --k;
    }
    cache_[k] = moved;
    break;
  }
  return index;
}

void TVStringList::Delete(int index) {
  if (entries_[static_cast<size_t>(index)].Count == 1) --singleCount_;
  entries_.erase(entries_.begin() + index);
  size_t kept = 0;
  for (size_t k = 0; k < cacheSize_; ++k) {
    if (cache_[k].Index == index) continue;
    THotEntry entry = cache_[k];
    if (entry.Index > index) --entry.Index;
    cache_[kept++] = entry;
  }
  cacheSize_ = kept;
}

void TVStringList::Clear() noexcept {
  entries_.clear();
  cacheSize_ = 0;
  singleCount_ = 0;
}

void TVStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  cacheSize_ = 0;
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const TEntry& a, const TEntry& b) { return Compare(a.Text, b.Text) < 0; });
  // Folding may make neighbours equal: merge them into the first.
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (kept > 0 && Compare(entries_[kept - 1].Text, entries_[i].Text) == 0) {
      uint32_t& total = entries_[kept - 1].Count;
      total = entries_[i].Count > kMaxCount - total ? kMaxCount : total + entries_[i].Count;
      continue;
    }
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
  RecountSingles();
}

void TVStringList::RecountSingles() noexcept {
  singleCount_ = static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const TEntry& e) { return e.Count == 1; }));
}

}  // namespace brenvik
