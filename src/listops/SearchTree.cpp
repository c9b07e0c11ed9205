// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/SearchTree.h"

#include <algorithm>

namespace brenvik {

void TSearchTree::Clear() {
  TSearchList::Clear();
  nodes_.clear();
  indexes_.clear();
  floatingRoots_.fill(kNone);
  anchoredRoots_.fill(kNone);
  hasAnchored_ = false;
}

// The base Load keeps its lists in their loaded case; the tries get upper-cased copies. The sort
// is by text, then by index, and std::unique keeps the first of each run, so equal texts keep the
// lowest index. The sort also puts each text before its extensions ("AB" before "ABC"), which
// BuildChildren relies on.
void TSearchTree::Load(const std::vector<std::string>& patterns) {
  Clear();
  TSearchList::Load(patterns);
  const auto& upper = UpperCaseTable();
  auto prepared = [&](std::vector<TPattern> list) {
    for (TPattern& p : list)
      for (char& c : p.Text) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    // Equal texts keep the first copy's index.
    std::sort(list.begin(), list.end(), [](const TPattern& a, const TPattern& b) {
      return a.Text != b.Text ? a.Text < b.Text : a.Index < b.Index;
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const TPattern& a, const TPattern& b) { return a.Text == b.Text; }),
               list.end());
    return list;
  };
  Build(prepared(floating_), floatingRoots_);
  if (Anchors && !anchored_.empty()) {
    Build(prepared(anchored_), anchoredRoots_);
    hasAnchored_ = true;
  }
}

// Both tries share nodes_ and indexes_, so `base` offsets this trie's pattern positions past those
// already stored. Prepare drops empty texts, so Text[0] exists. One root node is made per distinct
// first byte.
void TSearchTree::Build(const std::vector<TPattern>& patterns, TRoots& roots) {
  const uint32_t base = static_cast<uint32_t>(indexes_.size());
  for (const TPattern& p : patterns) indexes_.push_back(p.Index);
  size_t lo = 0;
  while (lo < patterns.size()) {
    const unsigned char first = static_cast<unsigned char>(patterns[lo].Text[0]);
    size_t hi = lo + 1;
    while (hi < patterns.size() && static_cast<unsigned char>(patterns[hi].Text[0]) == first) ++hi;
    const uint32_t node = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({0, 0, first});
    roots[first] = node;
    BuildChildren(patterns, base, lo, hi, 1, node);
    lo = hi;
  }
}

// Nodes are addressed by index, not by reference, because push_back may move the vector. All
// children of a node are appended before any recursion, which keeps siblings contiguous. Example
// with "AB", "ABC" and "AD": root A gets children B and D. B gets an end marker for "AB" and a
// child C. C and D each hold one pattern that ends there, so they become leaves.
void TSearchTree::BuildChildren(const std::vector<TPattern>& patterns, uint32_t base, size_t lo, size_t hi,
                                size_t depth, uint32_t node) {
  // The patterns are sorted, so one that ends here comes first in its group.
  const bool endsHere = patterns[lo].Text.size() == depth;
  if (endsHere && hi - lo == 1) {
    nodes_[node].Value = base + static_cast<uint32_t>(lo);
    nodes_[node].ChildCount = 0;
    return;
  }
  struct TGroup {
    size_t Lo, Hi;
  };
  std::vector<TGroup> groups;
  // Only the first pattern can end at this depth, so every pattern read here is longer than
  // `depth`.
  for (size_t i = endsHere ? lo + 1 : lo; i < hi;) {
    const char byte = patterns[i].Text[depth];
    size_t j = i + 1;
    while (j < hi && patterns[j].Text[depth] == byte) ++j;
    groups.push_back({i, j});
    i = j;
  }
  const uint32_t first = static_cast<uint32_t>(nodes_.size());
  const uint32_t count = static_cast<uint32_t>(groups.size()) + (endsHere ? 1 : 0);
  nodes_[node].Value = first;
  nodes_[node].ChildCount = count;
  if (endsHere) nodes_.push_back({base + static_cast<uint32_t>(lo), 0, 0});
  for (const TGroup& g : groups)
    nodes_.push_back({0, 0, static_cast<unsigned char>(patterns[g.Lo].Text[depth])});
  uint32_t child = first + (endsHere ? 1 : 0);
  for (const TGroup& g : groups) BuildChildren(patterns, base, g.Lo, g.Hi, depth + 1, child++);
}

// `pos` is the next text position to match; position body.size() reads as the closing LF. Each end
// marker passed records a match and a leaf is a full match, so the deepest one wins. With the tree
// above, "ABX" passes the marker of "AB", finds no X and returns "AB". The result is a position in
// indexes_.
int TSearchTree::Walk(uint32_t node, std::string_view body, size_t pos) const noexcept {
  const auto& upper = UpperCaseTable();
  const size_t length = body.size() + 1;  // the searched text ends in LF
  int found = -1;
  for (;;) {
    const TNode& n = nodes_[node];
    if (n.ChildCount == 0) return static_cast<int>(n.Value);
    uint32_t child = n.Value;
    const uint32_t end = child + n.ChildCount;
    if (nodes_[child].Byte == 0) found = static_cast<int>(nodes_[child++].Value);
    if (pos >= length) return found;
    const unsigned char c = pos < body.size() ? upper[static_cast<unsigned char>(body[pos])] : '\n';
    while (child < end && nodes_[child].Byte != c) ++child;
    if (child == end) return found;
    node = child;
    ++pos;
  }
}

size_t TSearchTree::Find(std::string_view text, int& index) const {
  index = -1;
  const std::string_view body = Body(text);
  if (body.empty() || nodes_.empty()) return 0;
  const auto& upper = UpperCaseTable();
  // i runs up to body.size() so that patterns starting with LF, from "$", can match at the end.
  // Anchored patterns are tried only at the first position, before the floating trie; the first
  // position where either trie matches ends the search.
  for (size_t i = 0; i <= body.size(); ++i) {
    const unsigned char c = i < body.size() ? upper[static_cast<unsigned char>(body[i])] : '\n';
    if (i == 0 && hasAnchored_ && anchoredRoots_[c] != kNone) {
      const int found = Walk(anchoredRoots_[c], body, 1);
      if (found >= 0) {
        index = indexes_[static_cast<size_t>(found)];
        return 1;
      }
    }
    if (floatingRoots_[c] != kNone) {
      const int found = Walk(floatingRoots_[c], body, i + 1);
      if (found >= 0) {
        index = indexes_[static_cast<size_t>(found)];
        return i + 1;
      }
    }
  }
  return 0;
}

}  // namespace brenvik
