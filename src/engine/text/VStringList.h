// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// Counting list: a sorted list of 8-bit strings without duplicates, each with a 32-bit count
// (saturating at 2^32 - 1). Comparison folds ASCII letters by default (CompareTextAscii) and is
// byte-wise when case-sensitive. Beside the list it keeps the number of entries whose count is
// 1, and a hot cache of the most counted recent keys so that the few domains that dominate a
// real list are found without a binary search. Not thread-safe.
class TVStringList {
 public:
  static constexpr size_t kHotCacheSize = 20;

  // One hot-cache slot: the entry's string length, list index and count when it was cached.
  // Slots are ordered by count, highest first.
  struct THotEntry {
    uint32_t Length;
    int32_t Index;
    uint32_t Count;
  };

  explicit TVStringList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

  // Counts `s` once: adds 1 to its count, or inserts it with count 1 at its sorted place.
  // Returns its index. A key differing only in case from an entry counts for that entry (the
  // first spelling is kept) unless the list is case-sensitive.
  int AddCounted(std::string_view s);
  // Adds `count` to the entry `s`, inserting it when absent (count 0 inserts with count 0).
  // Returns its index.
  int Add(std::string_view s, uint32_t count = 1);
  // Removes entry `index`. REQUIRES: 0 <= index < size().
  void Delete(int index);
  // Removes every entry whose count is below `minCount`, handing each to
  // `onRemoved(const std::string& text, uint32_t count)` first, in list order.
  template <class TOnRemoved>
  void RemoveCountBelow(uint32_t minCount, TOnRemoved&& onRemoved);
  // Empties the list, the hot cache and the count of single entries.
  void Clear() noexcept;

  // True when `s` is present; `index` receives its index, or the place it would be inserted.
  bool Find(std::string_view s, int& index) const noexcept;
  // Index of `s`, or -1.
  int IndexOf(std::string_view s) const noexcept;

  size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const std::string& String(int index) const { return entries_[static_cast<size_t>(index)].Text; }
  uint32_t Count(int index) const { return entries_[static_cast<size_t>(index)].Count; }
  // Number of entries whose count is exactly 1.
  size_t SingleCount() const noexcept { return singleCount_; }

  bool CaseSensitive() const noexcept { return caseSensitive_; }
  // Switches the comparison and re-sorts; entries that become equal are merged (counts added,
  // the spelling that sorts first is kept). Empties the hot cache.
  void SetCaseSensitive(bool caseSensitive);

  // The hot cache, most counted first (for inspection).
  std::span<const THotEntry> HotCache() const noexcept { return {cache_.data(), cacheSize_}; }

 private:
  struct TEntry {
    std::string Text;
    uint32_t Count;
  };

  int Compare(std::string_view a, std::string_view b) const noexcept;
  // Inserts `s` with `count` at `index`, shifting cached indices at or after it.
  void InsertAt(int index, std::string_view s, uint32_t count);
  // Adds `count` to entry `index`, keeping the single count right; returns the new count.
  uint32_t AddToEntry(int index, uint32_t count) noexcept;
  // Enters an entry that is not cached into the hot cache (the last slot of a full cache drops).
  void EnterCache(uint32_t length, int index, uint32_t count) noexcept;
  void RecountSingles() noexcept;

  std::vector<TEntry> entries_;
  std::array<THotEntry, kHotCacheSize> cache_{};
  size_t cacheSize_ = 0;
  size_t singleCount_ = 0;
  bool caseSensitive_;
};

template <class TOnRemoved>
void TVStringList::RemoveCountBelow(uint32_t minCount, TOnRemoved&& onRemoved) {
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Count < minCount) {
      onRemoved(static_cast<const std::string&>(entries_[i].Text), entries_[i].Count);
      continue;
    }
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
  cacheSize_ = 0;
  RecountSingles();
}

}  // namespace brenvik
