// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "listops/Searcher.h"

namespace brenvik {

// The patterns of a TSearchList held upper-cased in two tries (floating, start-anchored), so
// that testing a text costs its length times the depth of the matching prefixes, whatever the
// number of patterns. At each start position the longest pattern that matches there is
// reported; the leftmost start wins, and at the first position an anchored pattern goes before a
// floating one. Of patterns equal after upper-casing, the first one's index is reported.
class TSearchTree : public TSearchList {
 public:
  TSearchTree() { TSearchTree::Clear(); }
  void Clear() override;
  void Load(const std::vector<std::string>& patterns) override;
  size_t Find(std::string_view text, int& index) const override;
  bool IsEmpty() const override { return nodes_.empty(); }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  // Children of a node are contiguous. Byte 0 marks the end of a pattern (placed first among
  // its siblings); a node without children and an end marker carry the pattern in Value,
  // other nodes the index of their first child.
  struct TNode {
    uint32_t Value;
    uint32_t ChildCount;
    unsigned char Byte;
  };
  using TRoots = std::array<uint32_t, 256>;

  // Builds the tree of `patterns` (sorted, upper-cased, unique) into `roots`.
  void Build(const std::vector<TPattern>& patterns, TRoots& roots);
  // Fills the children of node `node` from patterns [lo, hi) that share their first `depth` bytes.
  // Pattern positions stored in the nodes are `base` + their position in `patterns`.
  void BuildChildren(const std::vector<TPattern>& patterns, uint32_t base, size_t lo, size_t hi, size_t depth,
                     uint32_t node);
  // The longest pattern matched from `node` with the text from `pos` on, or -1.
  int Walk(uint32_t node, std::string_view body, size_t pos) const noexcept;

  std::vector<TNode> nodes_;
  std::vector<int> indexes_;  // loaded-list index of each stored pattern
  TRoots floatingRoots_{};
  TRoots anchoredRoots_{};
  bool hasAnchored_ = false;
};

}  // namespace brenvik
