// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/FieldCorrelator.h"

#include <algorithm>
#include <cstddef>

#include "cleaning/MiscFields.h"
#include "engine/text/AsciiCase.h"

namespace brenvik {

namespace {

// Base of the polynomial rolling hash (odd, so no byte's weight vanishes modulo 2^64).
constexpr uint64_t kBase = 0x9E3779B97F4A7C15ull;

uint64_t Folded(char c) noexcept {
  return FoldCaseAscii(static_cast<unsigned char>(c));
}

bool SameWindow(const char* a, const char* b, size_t length) noexcept {
  for (size_t i = 0; i < length; ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

// The hash of the first window, then each following one through Roll.
uint64_t HashWindow(const char* text, size_t length) noexcept {
  uint64_t hash = 0;
  // Polynomial hash with the first byte weighted highest; unsigned wrap-around keeps all
  // arithmetic modulo 2^64.
  for (size_t i = 0; i < length; ++i) hash = hash * kBase + Folded(text[i]);
  return hash;
}

uint64_t Roll(uint64_t hash, char out, char in, uint64_t highPower) noexcept {
  // Removes the outgoing byte's weight B^(N-1), shifts by B and adds the incoming byte; e.g. with
  // N = 3 the hash of "abc" becomes that of "bcd".
  return (hash - Folded(out) * highPower) * kBase + Folded(in);
}

}  // namespace

TFieldCorrelator::TFieldCorrelator(int keyField, const TFieldFlags& fields, int chars)
    : keyField_(keyField),
      fields_(fields),
      chars_(static_cast<size_t>(chars < 1 ? 1 : chars)),
      highPower_(1) {
  // highPower_ ends as kBase^(chars_ - 1); with N = 1 it stays 1.
  for (size_t i = 1; i < chars_; ++i) highPower_ *= kBase;
  split_.reserve(kMaxFields);
}

void TFieldCorrelator::SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t start = 0;
  while (fields.size() < static_cast<size_t>(kMaxFields)) {
    const size_t end = ExtractFieldEnd(line, start);
    std::string_view field = line.substr(start, end - start);
    // Only a field with a quote at both ends loses them; a lone quote stays as text.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    fields.push_back(field);
    if (end >= line.size()) return;
    start = end + 1;
  }
}

bool TFieldCorrelator::Correlated(std::string_view line) {
  if (keyField_ < 0 || keyField_ >= kMaxFields) return false;
  SplitFields(line, split_);
  const size_t count = split_.size();
  if (static_cast<size_t>(keyField_) >= count) return false;
  const std::string_view key = split_[static_cast<size_t>(keyField_)];
  // A key shorter than N has no window, so nothing can correlate with it.
  if (key.size() < chars_) return false;
  bool indexed = false;
  for (size_t j = 0; j < count; ++j) {
    if (!fields_.test(j) || split_[j].size() < chars_) continue;
    // The key field's own length was already checked, so selecting it correlates at once.
    if (j == static_cast<size_t>(keyField_)) return true;
    // The key is indexed lazily, only when some other field is long enough, and at most once per
    // row.
    if (!indexed) {
      IndexKey(key);
      indexed = true;
    }
    if (SharesWindow(split_[j])) return true;
  }
  return false;
}

void TFieldCorrelator::IndexKey(std::string_view key) {
  // key_ views the current row's text, so the table's positions are valid only while this row is
  // tested.
  key_ = key;
  // windows is at least 1 because Correlated checked that the key has chars_ bytes.
  const size_t windows = key.size() - chars_ + 1;
  size_t capacity = 4;
  unsigned bits = 2;
  // capacity becomes the least power of two from 4 up that is at least twice the window count,
  // keeping the table at most half full; e.g. 8 windows give 16 slots, bits 4.
  while (capacity < 2 * windows) {
    capacity *= 2;
    ++bits;
  }
  // table_ never shrinks; only the first capacity slots are cleared and used.
  if (table_.size() < capacity) table_.resize(capacity);
  std::fill(table_.begin(), table_.begin() + static_cast<std::ptrdiff_t>(capacity), TSlot{0, kEmpty});
  mask_ = capacity - 1;
  // SlotOf takes the top bits of the hash, giving 0 to capacity - 1; e.g. 16 slots shift by 60.
  shift_ = 64 - bits;
  uint64_t hash = HashWindow(key.data(), chars_);
  for (size_t p = 0;; ++p) {
    Insert(hash, static_cast<uint32_t>(p));
    if (p + 1 == windows) break;
    // key[p + chars_] is in range because p + 1 < windows here.
    hash = Roll(hash, key[p], key[p + chars_], highPower_);
  }
}

void TFieldCorrelator::Insert(uint64_t hash, uint32_t position) {
  for (size_t slot = SlotOf(hash);; slot = (slot + 1) & mask_) {
    TSlot& entry = table_[slot];
    if (entry.Position == kEmpty) {
      entry = TSlot{hash, position};
      return;
    }
    // A repeated window is kept once, so lookups stay short on repetitive keys.
    if (entry.Hash == hash && SameWindow(key_.data() + entry.Position, key_.data() + position, chars_))
      return;
  }
}

bool TFieldCorrelator::Contains(uint64_t hash, const char* window) const {
  for (size_t slot = SlotOf(hash);; slot = (slot + 1) & mask_) {
    const TSlot& entry = table_[slot];
    if (entry.Position == kEmpty) return false;
    if (entry.Hash == hash && SameWindow(key_.data() + entry.Position, window, chars_)) return true;
  }
}

bool TFieldCorrelator::SharesWindow(std::string_view field) const {
  const size_t windows = field.size() - chars_ + 1;
  uint64_t hash = HashWindow(field.data(), chars_);
  for (size_t p = 0;; ++p) {
    if (Contains(hash, field.data() + p)) return true;
    if (p + 1 == windows) return false;
    hash = Roll(hash, field[p], field[p + chars_], highPower_);
  }
}

}  // namespace brenvik
