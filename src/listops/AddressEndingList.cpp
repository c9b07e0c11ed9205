// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/AddressEndingList.h"

#include <algorithm>

#include "engine/text/AsciiCase.h"

namespace brenvik {

namespace {

// Compares `entry` with the reversed, lower-cased `text`: <0, >0, or 0 when `entry` is a prefix
// of it (the text ends with the entry).
int CompareWithReversed(std::string_view entry, std::string_view text) noexcept {
  const size_t n = std::min(entry.size(), text.size());
  for (size_t i = 0; i < n; ++i) {
    const auto e = static_cast<unsigned char>(entry[i]);
    const unsigned char t = FoldCaseAscii(static_cast<unsigned char>(text[text.size() - 1 - i]));
    if (e != t) return e < t ? -1 : 1;
  }
  return entry.size() <= text.size() ? 0 : 1;
}

}  // namespace

void TAddressEndingList::Set(const std::vector<std::string>& entries) {
  std::vector<std::string> reversed;
  reversed.reserve(entries.size());
  for (const auto& entry : entries) {
    if (entry.empty()) continue;
    std::string r(entry.rbegin(), entry.rend());
    for (auto& c : r) c = static_cast<char>(FoldCaseAscii(static_cast<unsigned char>(c)));
    reversed.push_back(std::move(r));
  }
  std::sort(reversed.begin(), reversed.end());
  reversed_.clear();
  for (auto& entry : reversed) {
    // Sorted order puts a covering (shorter) ending directly before the entries it covers.
    if (!reversed_.empty() && entry.compare(0, reversed_.back().size(), reversed_.back()) == 0) continue;
    reversed_.push_back(std::move(entry));
  }
}

const std::string* TAddressEndingList::FindEntry(std::string_view text) const noexcept {
  // No entry is a prefix of another, so only the last entry not above the reversed text can be
  // its prefix.
  size_t low = 0, high = reversed_.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const int c = CompareWithReversed(reversed_[mid], text);
    if (c == 0) return &reversed_[mid];
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

bool TAddressEndingList::CoversLine(std::string_view line) const {
  if (reversed_.empty()) return false;
  if (!FirstFieldOnly) return EndsWithEntry(line);
  size_t start = 0;
  if (start < line.size() && line[start] == '"') ++start;
  while (start < line.size() && line[start] == ' ') ++start;
  size_t end = start;
  while (end < line.size() && line[end] != ',' && line[end] != '\t') ++end;
  return EndsWithEntry(line.substr(start, end - start));
}

}  // namespace brenvik
