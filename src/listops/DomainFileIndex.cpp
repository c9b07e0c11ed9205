// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/DomainFileIndex.h"

#include "engine/runtime/Errors.h"
#include "engine/text/AsciiCase.h"

namespace brenvik {

namespace {

// Stored entries are lower-cased, so HashStep folds each byte; keys that differ only in A-Z case
// then hash alike and compare equal.
constexpr uint64_t kHashStart = 14695981039346656037ull;
constexpr uint64_t kHashPrime = 1099511628211ull;

// The hash runs from the last byte backwards, so the hashes of all endings of a key come out of
// one backward pass.
inline uint64_t HashStep(uint64_t hash, unsigned char c) noexcept {
  return (hash ^ FoldCaseAscii(c)) * kHashPrime;
}

uint64_t ReverseHash(std::string_view text) noexcept {
  uint64_t hash = kHashStart;
  // Match repeats these steps from the last byte, so its running hash at position p equals
  // ReverseHash of key.substr(p).
  for (size_t i = text.size(); i-- > 0;) hash = HashStep(hash, static_cast<unsigned char>(text[i]));
  return hash;
}

// Spreads the hash over the slots (the low bits of FNV are weak for short texts).
inline size_t SlotOf(uint64_t hash, size_t mask) noexcept {
  // mask is a power of two minus one, so the result is always a slot index; folding in the high
  // bits lets them take part in choosing the slot.
  return static_cast<size_t>((hash ^ (hash >> 29)) & mask);
}

bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

}  // namespace

TDomainFileIndex::TDomainFileIndex(bool atBoundary, bool dotBoundary)
    : atBoundary_(atBoundary), dotBoundary_(dotBoundary) {}

void TDomainFileIndex::AddLine(std::string_view line) {
  // end stays on the delimiter, so extra below starts with it, or is empty on a line that has
  // none.
  size_t end = 0;
  while (end < line.size() && line[end] != ',' && line[end] != '\t') ++end;
  std::string_view entry = line.substr(0, end);
  while (!entry.empty() && IsBlank(entry.front())) entry.remove_prefix(1);
  while (!entry.empty() && IsBlank(entry.back())) entry.remove_suffix(1);
  if (entry.empty()) return;
  const uint64_t hash = ReverseHash(entry);
  // A duplicate is dropped before anything is appended, which keeps the first line's columns; the
  // slots_ test avoids probing before the first Grow.
  if (!slots_.empty() && Lookup(hash, entry) != kEmpty) return;
  const std::string_view extra = line.substr(end);
  // Offsets and lengths are stored as uint32_t, so the arena has to stay within that range,
  // checked before anything is appended.
  if (arena_.size() + entry.size() + extra.size() > 0xFFFFFFFFull)
    throw EBrenvikError("Domain files too large.");
  TEntry e{hash, static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(entry.size()),
           static_cast<uint32_t>(extra.size())};
  for (char c : entry) arena_ += static_cast<char>(FoldCaseAscii(static_cast<unsigned char>(c)));
  arena_.append(extra);
  entries_.push_back(e);
  // The table stays at most half full, so every probe in Insert and Lookup meets a free slot; Grow
  // inserts the new entry itself.
  if (entries_.size() * 2 > slots_.size())
    Grow();
  else
    Insert(static_cast<uint32_t>(entries_.size() - 1));
  if (lengths_.size() <= entry.size()) lengths_.resize(entry.size() + 1, 0);
  // Recording each entry length lets Match skip the table probe for any ending length that no
  // entry has.
  lengths_[entry.size()] = 1;
}

void TDomainFileIndex::Grow() {
  // The first table has 1024 slots and each growth doubles it, keeping the size a power of two;
  // entries are reinserted from their stored hashes.
  slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, kEmpty);
  for (uint32_t i = 0; i < entries_.size(); ++i) Insert(i);
}

void TDomainFileIndex::Insert(uint32_t entry) {
  const size_t mask = slots_.size() - 1;
  size_t slot = SlotOf(entries_[entry].Hash, mask);
  while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
  slots_[slot] = entry;
}

uint32_t TDomainFileIndex::Lookup(uint64_t hash, std::string_view text) const noexcept {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = SlotOf(hash, mask);; slot = (slot + 1) & mask) {
    const uint32_t id = slots_[slot];
    if (id == kEmpty) return kEmpty;
    const TEntry& e = entries_[id];
    if (e.Hash != hash || e.Length != text.size()) continue;
    const char* stored = arena_.data() + e.Offset;
    size_t k = 0;
    while (k < text.size() &&
           stored[k] == static_cast<char>(FoldCaseAscii(static_cast<unsigned char>(text[k]))))
      ++k;
    if (k == text.size()) return id;
  }
}

bool TDomainFileIndex::Match(std::string_view key, std::string_view& extra) const noexcept {
  if (entries_.empty()) return false;
  const bool anyEnding = !atBoundary_ && !dotBoundary_;
  uint64_t hash = kHashStart;
  // p is where the ending starts; the shortest endings come first.
  for (size_t p = key.size(); p-- > 0;) {
    hash = HashStep(hash, static_cast<unsigned char>(key[p]));
    bool candidate = anyEnding;
    if (!candidate && p > 0) {
      const char before = key[p - 1];
      candidate = (atBoundary_ && before == '@') || (dotBoundary_ && before == '.');
    }
    if (!candidate || !HasLength(key.size() - p)) continue;
    const uint32_t id = Lookup(hash, key.substr(p));
    if (id == kEmpty) continue;
    const TEntry& e = entries_[id];
    // The extra columns lie right after the entry's bytes in the arena.
    extra = std::string_view(arena_.data() + e.Offset + e.Length, e.ExtraLength);
    return true;
  }
  return false;
}

}  // namespace brenvik
