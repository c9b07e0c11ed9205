// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleaning/TopLevelDomains.h"

namespace brenvik {

// Kinds of a public-suffix rule; one text may carry several.
enum TSuffixRuleKind : uint8_t { srPlain = 1, srWildcard = 2, srException = 4 };

// What FindSuffixRule reports.
struct TSuffixRule {
  bool Found = false;
  bool Plain = false;
  bool Wildcard = false;
  bool Exception = false;
};

// The suffix rules that start with one pair of letters: texts (lower case, internationalised
// labels in "xn--" form) with their set of kinds, sorted; adding a text again merges the kinds.
class TDomainSuffixList {
 public:
  void Clear() { entries_.clear(); }
  void Add(std::string_view text, uint8_t kinds) { entries_.emplace_back(std::string(text), kinds); }
  // Sorts and merges equal texts; call once after the last Add.
  void Sort();
  // The kinds of `text`, 0 when it is not in the list.
  uint8_t Find(std::string_view text) const;
  size_t Size() const noexcept { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, uint8_t>> entries_;
};

// The 1,024 buckets of the public suffix list.
class TDomainSuffixTable {
 public:
  // SetDomainSuffixes: empties and refills the buckets from UTF-8 entries (the published
  // list's lines): "*.x" is a wildcard rule for x, "!x" an exception rule, a line starting
  // with a letter a-z or a character from U+0100 on a plain rule; other lines (comments,
  // blank lines, digits, U+0080-U+00FF) are skipped. Rule texts are lower-cased and IDN-encoded.
  void SetDomainSuffixes(const std::vector<std::string>& entries);
  // The rule kinds stored for `suffix` (any ASCII letter case).
  TSuffixRule FindSuffixRule(std::string_view suffix) const;
  const TDomainSuffixList& Bucket(size_t index) const { return buckets_[index]; }

 private:
  std::array<TDomainSuffixList, kDomainBuckets> buckets_;
};

}  // namespace brenvik
