// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace brenvik {

class EIntListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A growable array of 32-bit integers, optionally kept sorted and free of duplicates.
// Indexes are 0-based; a bad index raises EIntListError("List index out of bounds (%d)").
class TIntList {
 public:
  int32_t Count() const noexcept { return static_cast<int32_t>(items_.size()); }
  int32_t Capacity() const noexcept { return capacity_; }
  // Below Count raises "List capacity out of bounds (%d)".
  void SetCapacity(int32_t capacity);

  int32_t Get(int32_t index) const;
  int32_t operator[](int32_t index) const { return Get(index); }
  const std::vector<int32_t>& Items() const noexcept { return items_; }

  // Appends, or inserts in order when Sorted; a value already present in a sorted
  // no-duplicates list is not added again. Returns the value's index.
  int32_t Add(int32_t value);
  // `index` may equal Count. Not allowed on a sorted list (it would break the order).
  void Insert(int32_t index, int32_t value);
  void Delete(int32_t index);
  void Clear() noexcept;

  bool Sorted() const noexcept { return sorted_; }
  // Turning Sorted on sorts at once (and drops duplicates when NoDuplicates is on).
  void SetSorted(bool sorted);
  bool NoDuplicates() const noexcept { return noDuplicates_; }
  // Turning NoDuplicates on in a sorted list drops its duplicates at once.
  void SetNoDuplicates(bool noDuplicates);
  // Sorts ascending, then drops adjacent duplicates when NoDuplicates is on.
  void Sort();

  // Binary search in a sorted list (linear otherwise): true and the value's index, or false
  // and the index where it would be inserted (Count for an unsorted list).
  bool Find(int32_t value, int32_t& index) const noexcept;
  int32_t IndexOf(int32_t value) const noexcept;

 private:
  void Grow();
  void CheckIndex(int32_t index, int32_t limit) const;

  std::vector<int32_t> items_;
  int32_t capacity_ = 0;
  bool sorted_ = false;
  bool noDuplicates_ = false;
};

}  // namespace brenvik
