// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace brenvik {

// One domain and its count, as handed out by the counting lists. `Domain` points into the
// list that produced it and stays valid until that list changes.
struct TDomainTally {
  std::string_view Domain;
  uint64_t Count;
};

// The counting list of Count Addresses: domains without regard to ASCII letter case, each with
// a 64-bit count, and the number of domains seen exactly once. A domain is found through an
// open-addressing hash over its case-folded bytes (no search through a sorted array, no
// allocation per line); the sorted order is made once, when asked for. A domain differing only
// in case from an entry counts for that entry (the first spelling is kept). Not thread-safe.
class TDomainCountList {
 public:
  TDomainCountList();

  // Adds `count` to the entry of `domain`, inserting it when absent. REQUIRES: !domain.empty().
  void Add(std::string_view domain, uint64_t count = 1);
  // Removes every entry whose count is below 2, handing each to `onRemoved(domain, count)`
  // first, in insertion order.
  template <class TOnRemoved>
  void RemoveSingles(TOnRemoved&& onRemoved);
  void Clear();

  size_t Size() const noexcept { return entries_.size(); }
  // Number of entries whose count is exactly 1.
  size_t SingleCount() const noexcept { return singles_; }
  // The entries in domain order (case-insensitive).
  std::vector<TDomainTally> Sorted() const;

 private:
  struct TEntry {
    uint64_t Offset;  // into text_
    uint32_t Length;
    uint32_t Hash;
    uint64_t Count;
  };

  static uint32_t HashOf(std::string_view domain) noexcept;
  std::string_view Text(const TEntry& entry) const noexcept {
    return std::string_view(text_.data() + entry.Offset, entry.Length);
  }
  // Rebuilds the slot table for `slotCount` slots (a power of two) from the entries.
  void Rehash(size_t slotCount);
  // Keeps the entries for which `keep(entry)` holds, compacting the text.
  template <class TKeep>
  void Compact(TKeep&& keep);

  std::vector<char> text_;
  std::vector<TEntry> entries_;
  std::vector<uint32_t> slots_;  // 0 empty, else entry index + 1
  size_t singles_ = 0;
};

template <class TKeep>
void TDomainCountList::Compact(TKeep&& keep) {
  std::vector<char> text;
  text.reserve(text_.size());
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    TEntry entry = entries_[i];
    if (!keep(entry)) continue;
    const std::string_view domain = Text(entry);
    entry.Offset = text.size();
    text.insert(text.end(), domain.begin(), domain.end());
    entries_[kept++] = entry;
  }
  entries_.resize(kept);
  text_ = std::move(text);
  Rehash(slots_.size());
}

template <class TOnRemoved>
void TDomainCountList::RemoveSingles(TOnRemoved&& onRemoved) {
  Compact([&](const TEntry& entry) {
    if (entry.Count >= 2) return true;
    onRemoved(Text(entry), entry.Count);
    return false;
  });
  singles_ = 0;
}

}  // namespace brenvik
