// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/SyncWriteStringList.h"

#include <algorithm>
#include <utility>

#include "engine/text/AsciiCase.h"

namespace brenvik {

int TSyncWriteStringList::Compare(std::string_view a, std::string_view b) const noexcept {
  return caseSensitive_ ? CompareBytes(a, b) : CompareTextAscii(a, b);
}

int TSyncWriteStringList::AddObject(std::string_view s, TObject object) {
  std::lock_guard guard(lock_);
  items_.push_back(TItem{std::string(s), object});
  return static_cast<int>(items_.size() - 1);
}

void TSyncWriteStringList::InsertObject(int index, std::string_view s, TObject object) {
  std::lock_guard guard(lock_);
  items_.insert(items_.begin() + index, TItem{std::string(s), object});
}

void TSyncWriteStringList::Delete(int index) {
  std::lock_guard guard(lock_);
  items_.erase(items_.begin() + index);
}

void TSyncWriteStringList::Exchange(int index1, int index2) {
  std::lock_guard guard(lock_);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TSyncWriteStringList::Clear() {
  std::lock_guard guard(lock_);
  items_.clear();
}

void TSyncWriteStringList::CustomSort(const TLess& less) {
  std::lock_guard guard(lock_);
  std::sort(items_.begin(), items_.end(), less);
}

void TSyncWriteStringList::Sort() {
  CustomSort([this](const TItem& a, const TItem& b) { return Compare(a.Text, b.Text) < 0; });
}

int TSyncWriteStringList::IndexOf(std::string_view s) const noexcept {
  for (size_t i = 0; i < items_.size(); ++i)
    if (Compare(items_[i].Text, s) == 0) return static_cast<int>(i);
  return -1;
}

bool TSyncWriteStringList::Find(std::string_view s, int& index) const noexcept {
  const auto it = std::lower_bound(
      items_.begin(), items_.end(), s,
      [this](const TItem& item, std::string_view key) { return Compare(item.Text, key) < 0; });
  index = static_cast<int>(it - items_.begin());
  return it != items_.end() && Compare(it->Text, s) == 0;
}

}  // namespace brenvik
