// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// A string list whose items carry an object value, shared by worker threads that add to it.
// Every modifying operation takes the list's lock; reading is not locked, so readers must not
// run while another thread modifies the list (read after the writers have finished).
// Items keep the order they were added in until a sort.
class TSyncWriteStringList {
 public:
  // The value carried beside each string (a tag or a number; the list owns nothing).
  using TObject = std::intptr_t;
  struct TItem {
    std::string Text;
    TObject Object = 0;
  };
  // Strict weak ordering of two items for CustomSort.
  using TLess = std::function<bool(const TItem& a, const TItem& b)>;

  explicit TSyncWriteStringList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

  // Locked writers.
  int Add(std::string_view s) { return AddObject(s, 0); }
  // Appends and returns the new item's index.
  int AddObject(std::string_view s, TObject object);
  // REQUIRES: 0 <= index <= size().
  void InsertObject(int index, std::string_view s, TObject object);
  // REQUIRES: 0 <= index < size().
  void Delete(int index);
  // REQUIRES: both indices valid.
  void Exchange(int index1, int index2);
  void Clear();
  // Sorts with `less` (not stable).
  void CustomSort(const TLess& less);
  // Sorts by the list's comparison (ASCII folding unless case-sensitive), so Find works.
  void Sort();

  // Unlocked readers.
  size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  const std::string& String(int index) const { return items_[static_cast<size_t>(index)].Text; }
  TObject Object(int index) const { return items_[static_cast<size_t>(index)].Object; }
  // First index of an item equal to `s` by the list's comparison, or -1 (linear).
  int IndexOf(std::string_view s) const noexcept;
  // Binary search. REQUIRES: the list was sorted by Sort() since the last change.
  // True when found; `index` receives the index, or the place `s` would be inserted.
  bool Find(std::string_view s, int& index) const noexcept;
  bool CaseSensitive() const noexcept { return caseSensitive_; }

 private:
  int Compare(std::string_view a, std::string_view b) const noexcept;

  mutable std::mutex lock_;
  std::vector<TItem> items_;
  bool caseSensitive_;
};

}  // namespace brenvik
