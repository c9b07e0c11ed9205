// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/IntList.h"

#include <algorithm>
#include <string>

namespace brenvik {

void TIntList::SetCapacity(int32_t capacity) {
  if (capacity < Count())
    throw EIntListError("List capacity out of bounds (" + std::to_string(capacity) + ")");
  items_.reserve(static_cast<size_t>(capacity));
  if (capacity < capacity_) items_.shrink_to_fit();
  capacity_ = capacity;
}

void TIntList::Grow() {
  int32_t delta = 4;
  if (capacity_ > 64)
    delta = capacity_ / 4;
  else if (capacity_ > 8)
    delta = 16;
  SetCapacity(capacity_ + delta);
}

void TIntList::CheckIndex(int32_t index, int32_t limit) const {
  if (index < 0 || index > limit)
    throw EIntListError("List index out of bounds (" + std::to_string(index) + ")");
}

int32_t TIntList::Get(int32_t index) const {
  CheckIndex(index, Count() - 1);
  return items_[static_cast<size_t>(index)];
}

int32_t TIntList::Add(int32_t value) {
  int32_t index = Count();
  if (sorted_) {
    if (Find(value, index) && noDuplicates_) return index;
  }
  if (Count() == capacity_) Grow();
  items_.insert(items_.begin() + index, value);
  return index;
}

void TIntList::Insert(int32_t index, int32_t value) {
  if (sorted_) throw EIntListError("Operation not allowed on sorted list");
  CheckIndex(index, Count());
  if (Count() == capacity_) Grow();
  items_.insert(items_.begin() + index, value);
}

void TIntList::Delete(int32_t index) {
  CheckIndex(index, Count() - 1);
  items_.erase(items_.begin() + index);
}

void TIntList::Clear() noexcept {
  items_.clear();
  items_.shrink_to_fit();
  capacity_ = 0;
}

void TIntList::SetSorted(bool sorted) {
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TIntList::SetNoDuplicates(bool noDuplicates) {
  noDuplicates_ = noDuplicates;
  if (noDuplicates && sorted_) Sort();
}

void TIntList::Sort() {
  std::sort(items_.begin(), items_.end());
  if (noDuplicates_) items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
}

bool TIntList::Find(int32_t value, int32_t& index) const noexcept {
  if (!sorted_) {
    const auto it = std::find(items_.begin(), items_.end(), value);
    index = static_cast<int32_t>(it - items_.begin());
    return it != items_.end();
  }
  const auto it = std::lower_bound(items_.begin(), items_.end(), value);
  index = static_cast<int32_t>(it - items_.begin());
  return it != items_.end() && *it == value;
}

int32_t TIntList::IndexOf(int32_t value) const noexcept {
  int32_t index = 0;
  return Find(value, index) ? index : -1;
}

}  // namespace brenvik
