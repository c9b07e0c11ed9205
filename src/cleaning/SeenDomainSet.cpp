// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/SeenDomainSet.h"

#include <algorithm>
#include <cstring>

namespace brenvik {

namespace {
constexpr size_t kChunkStep = 65536;
constexpr size_t kInitialSlots = 1024;  // a power of two
}  // namespace

TSeenDomainSet::TSeenDomainSet(size_t initialBytes)
    : slots_(kInitialSlots), firstChunk_(initialBytes ? initialBytes : kChunkStep) {}

void TSeenDomainSet::Clear() {
  slots_.assign(kInitialSlots, TSlot{});
  count_ = 0;
  chunks_.clear();
  chunkUsed_ = chunkSize_ = 0;
}

uint64_t TSeenDomainSet::Hash(std::string_view text) noexcept {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, then a final mix for the low bits
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 32);
}

size_t TSeenDomainSet::FindSlot(std::string_view text, uint64_t hash) const noexcept {
  // The mask works because the slot count stays a power of two (1024, doubled by Grow). The loop
  // always reaches an empty slot, since Insert keeps at least a quarter of the table free. The low
  // 32 hash bits and the length are compared before the bytes.
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = slots_[i];
    if (!slot.Text) return i;
    if (slot.HashLow == static_cast<uint32_t>(hash) && slot.Length == text.size() &&
        std::memcmp(slot.Text, text.data(), text.size()) == 0)
      return i;
  }
}

bool TSeenDomainSet::Contains(std::string_view domain) const {
  return slots_[FindSlot(domain, Hash(domain))].Text != nullptr;
}

bool TSeenDomainSet::Insert(std::string_view domain) {
  const uint64_t hash = Hash(domain);
  size_t index = FindSlot(domain, hash);
  if (slots_[index].Text) return false;
  // With 1024 slots the table grows on the 769th entry, because 769 * 4 = 3076 > 3072. The slot is
  // searched again because its index depends on the table size.
  if ((count_ + 1) * 4 > slots_.size() * 3) {  // keep the table at most three quarters full
    Grow();
    index = FindSlot(domain, hash);
  }
  const std::string_view stored = Store(domain);
  slots_[index] = TSlot{stored.data(), static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(hash)};
  ++count_;
  return true;
}

std::string_view TSeenDomainSet::Store(std::string_view text) {
  const size_t need = text.size() + 1;  // kept NUL-terminated
  if (chunks_.empty() || chunkUsed_ + need > chunkSize_) {
    // A text longer than a chunk gets a chunk of its own size. Earlier chunks are never
    // reallocated, so the pointers held in slots stay valid.
    chunkSize_ = std::max(chunks_.empty() ? firstChunk_ : kChunkStep, need);
    chunks_.push_back(std::make_unique<char[]>(chunkSize_));
    chunkUsed_ = 0;
  }
  char* at = chunks_.back().get() + chunkUsed_;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  chunkUsed_ += need;
  return {at, text.size()};
}

void TSeenDomainSet::Grow() {
  // The doubled empty table is swapped in, and each old entry is placed again. Slots keep only the
  // low hash bits, so the full hash is recomputed from the text.
  std::vector<TSlot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const TSlot& slot : old) {
    if (!slot.Text) continue;
    const uint64_t hash = Hash(std::string_view(slot.Text, slot.Length));
    size_t i = hash & mask;
    while (slots_[i].Text) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace brenvik
