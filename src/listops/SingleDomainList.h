// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace brenvik {

// The side list of Count Addresses: domains moved out of the counting list while they had been
// seen only once, one item per occurrence, unsorted until Sort(). Texts live in one buffer.
class TSingleDomainList {
 public:
  // Appends `domain` `times` times.
  void Append(std::string_view domain, uint64_t times = 1);
  // Orders the items by domain without regard to ASCII letter case; items that differ only in
  // case keep the order in which they were appended.
  void Sort();
  void Clear();

  bool Empty() const noexcept { return items_.empty(); }
  size_t Size() const noexcept { return items_.size(); }
  std::string_view At(size_t index) const noexcept {
    const TItem& item = items_[index];
    return std::string_view(text_.data() + item.Offset, item.Length);
  }

 private:
  struct TItem {
    uint64_t Offset;
    uint32_t Length;
  };
  std::vector<char> text_;
  std::vector<TItem> items_;
};

}  // namespace brenvik
