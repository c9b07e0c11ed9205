// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/Searcher.h"

namespace brenvik {

const std::array<unsigned char, 256>& UpperCaseTable() noexcept {
  // A function-local static is initialised once, correctly even when it is first reached from
  // several threads at the same time.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    return t;
  }();
  return table;
}

// Indexes are positions in `patterns`, so skipped entries leave gaps. Without Anchors, "^" and "$"
// are compared as plain bytes. With Anchors, "a$" is stored as "a\n" and a lone "$" as "\n", which
// matches only at the end.
void TSearcher::Prepare(const std::vector<std::string>& patterns, std::vector<TPattern>& floating,
                        std::vector<TPattern>& anchored) const {
  floating.clear();
  anchored.clear();
  for (size_t i = 0; i < patterns.size(); ++i) {
    std::string_view text = patterns[i];
    if (text.empty()) continue;
    const int index = static_cast<int>(i);
    if (!Anchors) {
      floating.push_back({std::string(text), index});
      continue;
    }
    const bool start = text.front() == '^';
    if (start) text.remove_prefix(1);
    const bool end = !text.empty() && text.back() == '$';
    if (end) text.remove_suffix(1);
    std::string stored(text);
    if (end) stored += '\n';
    // "^" alone leaves nothing to compare: it cannot be told from no pattern.
    if (stored.empty()) continue;
    (start ? anchored : floating).push_back({std::move(stored), index});
  }
}

// Only one line end is removed: "ab\r\n" and "ab\n" give "ab", "ab\n\n" gives "ab\n", and a lone
// trailing CR, as in "ab\r", stays.
std::string_view TSearcher::Body(std::string_view text) noexcept {
  if (!text.empty() && text.back() == '\n') {
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  }
  return text;
}

void TSearchList::Clear() {
  floating_.clear();
  anchored_.clear();
}

void TSearchList::Load(const std::vector<std::string>& patterns) {
  Prepare(patterns, floating_, anchored_);
}

namespace {

// Whether `pattern` matches the searched text (body + LF) at `pos`, letter case ignored.
bool MatchesAt(std::string_view body, size_t pos, std::string_view pattern) noexcept {
  const auto& upper = UpperCaseTable();
  // The pattern may reach one byte past body, into the closing LF. For example, body "ab" holds
  // "B\n" at pos 1, since 1 + 2 <= 3.
  if (pos + pattern.size() > body.size() + 1) return false;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const size_t at = pos + k;
    const unsigned char c = at < body.size() ? static_cast<unsigned char>(body[at]) : '\n';
    // Both sides are folded, because the list keeps its patterns in their loaded case.
    if (upper[c] != upper[static_cast<unsigned char>(pattern[k])]) return false;
  }
  return true;
}

}  // namespace

size_t TSearchList::Find(std::string_view text, int& index) const {
  index = -1;
  const std::string_view body = Body(text);
  if (body.empty()) return 0;
  for (const TPattern& p : anchored_) {
    if (MatchesAt(body, 0, p.Text)) {
      index = p.Index;
      return 1;
    }
  }
  for (const TPattern& p : floating_) {
    // Patterns are tried in list order, each at every position. An earlier pattern found late in
    // the text therefore beats a later one found at its start. The cost grows with patterns times
    // positions.
    for (size_t pos = 0; pos <= body.size(); ++pos) {
      if (MatchesAt(body, pos, p.Text)) {
        index = p.Index;
        return pos + 1;
      }
    }
  }
  return 0;
}

}  // namespace brenvik
