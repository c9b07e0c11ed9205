// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/HashedStringList.h"

#include <algorithm>
#include <stdexcept>

namespace brenvik {

// --- TVStringHash

TVStringHash::TVStringHash(uint32_t bucketCount) : buckets_(bucketCount ? bucketCount : 1, kNone) {}

uint32_t TVStringHash::HashOf(std::string_view key) const noexcept {
  uint32_t h = 0;
  for (const char c : key) h = ((h << 2) | (h >> 30)) ^ static_cast<unsigned char>(c);
  return h;
}

void TVStringHash::Add(std::string_view key, int32_t value) {
  int32_t slot;
  if (free_ != kNone) {
    slot = free_;
    free_ = items_[static_cast<size_t>(slot)].Next;
    items_[static_cast<size_t>(slot)].Key.assign(key);
    items_[static_cast<size_t>(slot)].Value = value;
  } else {
    slot = static_cast<int32_t>(items_.size());
    items_.push_back(TItem{kNone, value, std::string(key)});
  }
  int32_t& head = buckets_[BucketOf(key)];
  items_[static_cast<size_t>(slot)].Next = head;
  head = slot;
  ++count_;
}

int32_t TVStringHash::ValueOf(std::string_view key) const noexcept {
  for (int32_t i = buckets_[BucketOf(key)]; i != kNone; i = items_[static_cast<size_t>(i)].Next)
    if (items_[static_cast<size_t>(i)].Key == key) return items_[static_cast<size_t>(i)].Value;
  return -1;
}

int32_t TVStringHash::MinValueOf(std::string_view key) const noexcept {
  int32_t result = -1;
  for (int32_t i = buckets_[BucketOf(key)]; i != kNone; i = items_[static_cast<size_t>(i)].Next) {
    const TItem& item = items_[static_cast<size_t>(i)];
    if (item.Key == key && (result == -1 || item.Value < result)) result = item.Value;
  }
  return result;
}

bool TVStringHash::Remove(std::string_view key, int32_t value) {
  int32_t* link = &buckets_[BucketOf(key)];
  while (*link != kNone) {
    TItem& item = items_[static_cast<size_t>(*link)];
    if (item.Value == value && item.Key == key) {
      const int32_t slot = *link;
      *link = item.Next;
      item.Key.clear();
      item.Next = free_;
      free_ = slot;
      --count_;
      return true;
    }
    link = &item.Next;
  }
  return false;
}

void TVStringHash::Clear() noexcept {
  std::fill(buckets_.begin(), buckets_.end(), kNone);
  items_.clear();
  free_ = kNone;
  count_ = 0;
}

// --- TVHashedStringList

TVHashedStringList::TVHashedStringList(uint32_t bucketCount)
    : bucketCount_(bucketCount ? bucketCount : 1), textIndex_(bucketCount_), nameIndex_(bucketCount_) {}

std::string TVHashedStringList::Key(std::string_view text) const {
  std::string key(text);
  if (!caseSensitive_)
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

bool TVHashedStringList::NameOf(std::string_view text, std::string_view& name) const noexcept {
  const size_t at = text.find(separator_);
  if (at == std::string_view::npos) return false;
  name = text.substr(0, at);
  return true;
}

void TVHashedStringList::Invalidate() noexcept {
  indexed_ = false;
  textIndex_.Clear();
  nameIndex_.Clear();
}

void TVHashedStringList::IndexEntry(int index) const {
  const std::string& text = entries_[static_cast<size_t>(index)].Text;
  textIndex_.Add(Key(text), index);
  std::string_view name;
  if (NameOf(text, name)) nameIndex_.Add(Key(name), index);
}

void TVHashedStringList::UnindexEntry(int index) {
  const std::string& text = entries_[static_cast<size_t>(index)].Text;
  textIndex_.Remove(Key(text), index);
  std::string_view name;
  if (NameOf(text, name)) nameIndex_.Remove(Key(name), index);
}

void TVHashedStringList::EnsureIndexes() const {
  if (indexed_) return;
  textIndex_.Clear();
  nameIndex_.Clear();
  for (int i = 0; i < Count(); ++i) IndexEntry(i);
  indexed_ = true;
}

int TVHashedStringList::Add(std::string text, TObject object) {
  entries_.push_back(TEntry{std::move(text), std::move(object)});
  const int index = Count() - 1;
  if (indexed_) IndexEntry(index);
  return index;
}

void TVHashedStringList::Put(int index, std::string text) {
  TEntry& entry = entries_.at(static_cast<size_t>(index));
  if (indexed_) UnindexEntry(index);
  entry.Text = std::move(text);
  if (indexed_) IndexEntry(index);
}

void TVHashedStringList::Insert(int index, std::string text, TObject object) {
  if (index < 0 || index > Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  if (index == Count()) {
    Add(std::move(text), std::move(object));
    return;
  }
  entries_.insert(entries_.begin() + index, TEntry{std::move(text), std::move(object)});
  Invalidate();
}

void TVHashedStringList::Delete(int index) {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  entries_.erase(entries_.begin() + index);
  Invalidate();
}

void TVHashedStringList::Clear() noexcept {
  entries_.clear();
  Invalidate();
}

int TVHashedStringList::IndexOf(std::string_view text) const {
  EnsureIndexes();
  return textIndex_.MinValueOf(Key(text));
}

int TVHashedStringList::IndexOfName(std::string_view name) const {
  EnsureIndexes();
  return nameIndex_.MinValueOf(Key(name));
}

std::string_view TVHashedStringList::Name(int index) const {
  std::string_view name;
  return NameOf(Get(index), name) ? name : std::string_view();
}

std::string_view TVHashedStringList::ValueFromIndex(int index) const {
  const std::string& text = Get(index);
  const size_t at = text.find(separator_);
  return at == std::string::npos ? std::string_view() : std::string_view(text).substr(at + 1);
}

std::string TVHashedStringList::Values(std::string_view name, std::string_view defaultValue) const {
  const int index = IndexOfName(name);
  return std::string(index < 0 ? defaultValue : ValueFromIndex(index));
}

void TVHashedStringList::SetValues(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string text(name);
  text += separator_;
  text += value;
  if (index >= 0)
    Put(index, std::move(text));
  else
    Add(std::move(text));
}

void TVHashedStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive_ == caseSensitive) return;
  caseSensitive_ = caseSensitive;
  Invalidate();
}

void TVHashedStringList::SetNameValueSeparator(char separator) {
  if (separator_ == separator) return;
  separator_ = separator;
  Invalidate();
}

}  // namespace brenvik
