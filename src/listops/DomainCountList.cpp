// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/DomainCountList.h"

#include <algorithm>

#include "engine/text/AsciiCase.h"

namespace brenvik {

namespace {
constexpr size_t kInitialSlots = 1024;
}  // namespace

TDomainCountList::TDomainCountList() {
  // The slot count must stay a power of two, because Add and Rehash pick slots with `hash & mask`.
  slots_.assign(kInitialSlots, 0);
}

uint32_t TDomainCountList::HashOf(std::string_view domain) noexcept {
  // FNV-1a over the folded bytes: domains are short, and folding must happen before hashing.
  uint32_t hash = 2166136261u;
  for (const char c : domain) {
    hash ^= FoldCaseAscii(static_cast<unsigned char>(c));
    hash *= 16777619u;
  }
  return hash;
}

void TDomainCountList::Add(std::string_view domain, uint64_t count) {
  const uint32_t hash = HashOf(domain);
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  // Linear probing always reaches an empty slot, because Add keeps the table at most half full.
  for (;; slot = (slot + 1) & mask) {
    const uint32_t index = slots_[slot];
    if (index == 0) break;
    TEntry& entry = entries_[index - 1];
    // Hash and length are compared first, so the text comparison runs only on likely matches.
    if (entry.Hash != hash || entry.Length != domain.size() || !SameTextAscii(Text(entry), domain)) continue;
    const uint64_t before = entry.Count;
    entry.Count += count;
    // singles_ follows entries crossing the value 1: with before = 1 and count = 1 the entry
    // becomes 2 and singles_ drops by one.
    if (before == 1 && entry.Count != 1) --singles_;
    if (before != 1 && entry.Count == 1) ++singles_;
    return;
  }
  // The slot stores the entry index plus one, so 0 keeps meaning empty.
  entries_.push_back(TEntry{text_.size(), static_cast<uint32_t>(domain.size()), hash, count});
  text_.insert(text_.end(), domain.begin(), domain.end());
  slots_[slot] = static_cast<uint32_t>(entries_.size());
  if (count == 1) ++singles_;
  // The 513th entry in 1024 slots makes 1026 > 1024, so the table doubles to 2048.
  if (entries_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
}

void TDomainCountList::Rehash(size_t slotCount) {
  slots_.assign(slotCount, 0);
  const size_t mask = slotCount - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The stored hash is reused here, so the domain texts are not hashed again.
    size_t slot = entries_[i].Hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(i + 1);
  }
}

void TDomainCountList::Clear() {
  text_.clear();
  entries_.clear();
  slots_.assign(kInitialSlots, 0);
  singles_ = 0;
}

std::vector<TDomainTally> TDomainCountList::Sorted() const {
  std::vector<TDomainTally> tallies;
  tallies.reserve(entries_.size());
  for (const auto& entry : entries_) tallies.push_back(TDomainTally{Text(entry), entry.Count});
  // std::sort is not stable, but keys differ only when domains differ apart from case, which Add
  // merges. The tallies point into text_.
  std::sort(tallies.begin(), tallies.end(), [](const TDomainTally& a, const TDomainTally& b) {
    return CompareTextAscii(a.Domain, b.Domain) < 0;
  });
  return tallies;
}

}  // namespace brenvik
