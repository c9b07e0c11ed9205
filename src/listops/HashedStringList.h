// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// A chained hash from 8-bit keys to 32-bit values with a bucket count fixed at creation.
// Keys compare exactly. Items live in one array linked by indexes (no allocation per item once
// the array has grown); removed items are reused. Not thread-safe.
class TVStringHash {
 public:
  // REQUIRES: bucketCount > 0
  explicit TVStringHash(uint32_t bucketCount);
  virtual ~TVStringHash() = default;
  TVStringHash(const TVStringHash&) = default;
  TVStringHash& operator=(const TVStringHash&) = default;

  // h = 0; for each byte b: h = rotate-left(h, 2) XOR b. Descendants may change it; the bucket
  // is the hash modulo the bucket count.
  virtual uint32_t HashOf(std::string_view key) const noexcept;

  // Puts a new item at the head of its bucket's chain; an equal key already present stays.
  void Add(std::string_view key, int32_t value);
  // The value of the first item with `key` in its chain (the one added last), or -1.
  int32_t ValueOf(std::string_view key) const noexcept;
  // The smallest value of all items with `key`, or -1.
  int32_t MinValueOf(std::string_view key) const noexcept;
  // Removes the first item whose key and value both match; reports whether it did.
  bool Remove(std::string_view key, int32_t value);
  void Clear() noexcept;

  uint32_t BucketCount() const noexcept { return static_cast<uint32_t>(buckets_.size()); }
  size_t ItemCount() const noexcept { return count_; }

 private:
  static constexpr int32_t kNone = -1;
  struct TItem {
    int32_t Next;
    int32_t Value;
    std::string Key;
  };
  uint32_t BucketOf(std::string_view key) const noexcept { return HashOf(key) % BucketCount(); }

  std::vector<int32_t> buckets_;
  std::vector<TItem> items_;
  int32_t free_ = kNone;
  size_t count_ = 0;
};

// A string list with lookups through two lazily built TVStringHash indexes: one over the whole
// strings (IndexOf), one over the names, the part before the name-value separator
// (IndexOfName). Both find the first matching entry, as a plain scan would. Without case
// sensitivity (the default) keys are upper-cased (ASCII) before hashing and comparing.
// Each entry may carry an object; the list holds a reference to it, released when the entry is
// replaced, deleted or cleared, or the list destroyed. Not thread-safe.
class TVHashedStringList {
 public:
  using TObject = std::shared_ptr<void>;

  explicit TVHashedStringList(uint32_t bucketCount = 256);

  int Count() const noexcept { return static_cast<int>(entries_.size()); }
  // REQUIRES: 0 <= index < Count() for every indexed access
  const std::string& Get(int index) const { return entries_.at(static_cast<size_t>(index)).Text; }
  const std::string& operator[](int index) const { return Get(index); }
  const TObject& Object(int index) const { return entries_.at(static_cast<size_t>(index)).Object; }
  void SetObject(int index, TObject object) {
    entries_.at(static_cast<size_t>(index)).Object = std::move(object);
  }

  // Appends; returns the new index. Indexes that are built stay valid.
  int Add(std::string text, TObject object = {});
  // Replaces the text of an entry (its object too when one is given).
  void Put(int index, std::string text);
  // REQUIRES: 0 <= index <= Count()
  void Insert(int index, std::string text, TObject object = {});
  void Delete(int index);
  void Clear() noexcept;

  // Index of the first entry equal to `text`, or -1.
  int IndexOf(std::string_view text) const;
  // Index of the first entry whose name is `name`, or -1. Entries without separator have no
  // name.
  int IndexOfName(std::string_view name) const;
  // The part before / after the first separator of entry `index` ("" when it has none).
  std::string_view Name(int index) const;
  std::string_view ValueFromIndex(int index) const;
  // The value of the entry named `name`, or `defaultValue` when there is none.
  std::string Values(std::string_view name, std::string_view defaultValue = {}) const;
  // Adds name + separator + value, replaces the entry named `name`, or deletes it when `value`
  // is empty.
  void SetValues(std::string_view name, std::string_view value);

  bool CaseSensitive() const noexcept { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  char NameValueSeparator() const noexcept { return separator_; }
  void SetNameValueSeparator(char separator);

 private:
  struct TEntry {
    std::string Text;
    TObject Object;
  };
  // The hashed form of a key: upper-cased unless case-sensitive.
  std::string Key(std::string_view text) const;
  // The name part of `text`, or nothing when it has no separator.
  bool NameOf(std::string_view text, std::string_view& name) const noexcept;
  void Invalidate() noexcept;
  void IndexEntry(int index) const;
  void UnindexEntry(int index);
  void EnsureIndexes() const;

  std::vector<TEntry> entries_;
  uint32_t bucketCount_;
  bool caseSensitive_ = false;
  char separator_ = '=';
  // Both indexes are built together; `indexed_` says whether they reflect `entries_`.
  mutable TVStringHash textIndex_;
  mutable TVStringHash nameIndex_;
  mutable bool indexed_ = false;
};

}  // namespace brenvik
