// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-string searchers: anchors, longest match, letter case, line ends, and the tree
// agreeing with the plain list on random patterns.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "listops/SearchTree.h"

namespace brenvik {
namespace {

using Strings = std::vector<std::string>;

// Position is 1-based, and 0 means nothing was found; in that case the expected Index is -1.
struct TFound {
  size_t Position;
  int Index;
  bool operator==(const TFound&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFound& f) {
  return out << "{" << f.Position << ", " << f.Index << "}";
}

// Find returns the position and writes the index of the matched pattern through its reference
// argument.
TFound FindIn(const TSearcher& searcher, const std::string& text) {
  TFound found{0, 0};
  found.Position = searcher.Find(text, found.Index);
  return found;
}

TEST(SearchTreeTest, AnchorsLongestMatchCaseAndLineEnds) {
  struct TCase {
    const char* name;
    Strings patterns;
    std::string text;
    TFound expected;
  };
  // All positions are 1-based: in "xabcd", "abc" starts at position 2 and is pattern index 1.
  const std::vector<TCase> cases = {
      {"the longer of two nested patterns, at position 2", {"ab", "abc"}, "xabcd", {2, 1}},
      {"a shorter pattern where the longer one breaks off", {"abc", "ab"}, "xabd", {2, 1}},
      {"leftmost start wins over a longer later match", {"zz", "bcdef"}, "abcdefzz", {2, 1}},
      {"letter case ignored both ways", {"Example.COM"}, "joe@eXample.com", {5, 0}},
      {"start anchor at the start", {"^joe"}, "JOE@x.com", {1, 0}},
      {"start anchor further on", {"^joe"}, "ann.joe@x.com", {0, -1}},
      {"end anchor at the end", {".com$"}, "a@b.com", {4, 0}},
      {"end anchor before CR LF", {".com$"}, "a@b.com\r\n", {4, 0}},
      {"end anchor not at the end", {".com$"}, "a@b.com.au", {0, -1}},
      {"both anchors need the whole text", {"^a@b.com$"}, "A@B.COM", {1, 0}},
      {"both anchors, longer text", {"^a@b.com$"}, "a@b.com.x", {0, -1}},
      {"anchored pattern before a floating one at position 1", {"a", "^ab"}, "ab", {1, 1}},
      {"empty text never matches", {"a", "$"}, "", {0, -1}},
      {"duplicates after upper-casing report the first", {"x", "abc", "ABC"}, "zABC", {2, 1}},
      {"empty patterns are skipped", {"", "b"}, "ab", {2, 1}},
      {"a one-byte pattern inside a longer group", {"a", "ab", "abc"}, "xay", {2, 0}},
  };
  for (const TCase& c : cases) {
    // Each case builds a fresh tree with Anchors on, so no patterns carry over from the case
    // before.
    TSearchTree tree;
    tree.Anchors = true;
    tree.Load(c.patterns);
    EXPECT_EQ(FindIn(tree, c.text), c.expected) << c.name;
  }
}

// With Anchors left off, '^' and '$' are ordinary characters, so "^ab" matches only the literal
// text "^ab".
TEST(SearchTreeTest, WithoutAnchorsCaretAndDollarAreText) {
  TSearchTree tree;
  tree.Load({"^ab", "c$"});
  EXPECT_EQ(FindIn(tree, "x^abc"), (TFound{2, 0}));
  EXPECT_EQ(FindIn(tree, "abc"), (TFound{0, -1}));
  EXPECT_EQ(FindIn(tree, "xc$y"), (TFound{2, 1}));

  TSearchList list;
  list.Load({"^ab"});
  EXPECT_EQ(FindIn(list, "x^ab"), (TFound{2, 0}));
}

TEST(SearchTreeTest, ListHonoursAnchorsAndListOrder) {
  TSearchList list;
  list.Anchors = true;
  list.Load({"cd", "^ab", "b"});
  // Here the anchored pattern wins even though "cd" comes first in the list.
  EXPECT_EQ(FindIn(list, "abcd"), (TFound{1, 1})) << "anchored patterns are tried first";
  EXPECT_EQ(FindIn(list, "xbcd"), (TFound{3, 0})) << "then floating ones in list order";
  EXPECT_TRUE(list.IsEmpty() == false);
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
}

// The tree finds a match exactly when the plain list does, and what it reports is a real
// occurrence of the reported pattern at the reported position.
TEST(SearchTreeTest, AgreesWithTheListOnRandomPatterns) {
  std::mt19937 random(7);
  auto randomText = [&](size_t minLength, size_t maxLength) {
    // The alphabet mixes letter cases and the anchor characters, so random patterns exercise case
    // folding and anchoring.
    static const char alphabet[] = "abAB.@$^";
    std::string text(minLength + random() % (maxLength - minLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % (sizeof(alphabet) - 1)];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    Strings patterns;
    for (int i = 0; i < 1 + static_cast<int>(random() % 12); ++i) patterns.push_back(randomText(1, 4));
    TSearchTree tree;
    TSearchList list;
    // Even rounds test with anchors and odd rounds without them.
    tree.Anchors = list.Anchors = round % 2 == 0;
    tree.Load(patterns);
    list.Load(patterns);
    for (int t = 0; t < 20; ++t) {
      const std::string text = randomText(0, 10);
      const TFound fromTree = FindIn(tree, text);
      const TFound fromList = FindIn(list, text);
      // Only the presence of a match is compared here, because the list may report a different
      // pattern or position than the tree.
      ASSERT_EQ(fromTree.Position == 0, fromList.Position == 0) << "text '" << text << "' round " << round;
      // Each pattern's own first occurrence: the tree reports the leftmost of them, and a
      // pattern whose first occurrence is there.
      size_t leftmost = 0;
      // Entry i holds the position where pattern i alone first matches, with 0 meaning no match.
      std::vector<size_t> first(patterns.size(), 0);
      for (size_t i = 0; i < patterns.size(); ++i) {
        TSearchList single;
        single.Anchors = tree.Anchors;
        // The other slots stay empty, and Load skips empty patterns. This keeps the one pattern at
        // its original index.
        Strings only(patterns.size());
        only[i] = patterns[i];
        single.Load(only);
        first[i] = FindIn(single, text).Position;
        // The leftmost value is the smallest position other than zero.
        if (first[i] != 0 && (leftmost == 0 || first[i] < leftmost)) leftmost = first[i];
      }
      EXPECT_EQ(fromTree.Position, leftmost) << "text '" << text << "' round " << round;
      if (fromTree.Position == 0) continue;
      // The pattern the tree reports must first occur exactly at the position it reports.
      EXPECT_EQ(first[static_cast<size_t>(fromTree.Index)], fromTree.Position) << "text '" << text << "'";
    }
  }
}

}  // namespace
}  // namespace brenvik
