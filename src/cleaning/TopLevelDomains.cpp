// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/TopLevelDomains.h"

#include <algorithm>

#include "cleaning/AddressCharClasses.h"
#include "cleaning/Utf8Text.h"

namespace brenvik {

int DomainBucket(std::string_view name) noexcept {
  if (name.size() < 2 || !IsAsciiLetter(name[0]) || !IsAsciiLetter(name[1])) return -1;
  // Both parts lie in 1..26, so buckets range from 33 to 858, within kDomainBuckets. For example,
  // "in" gives 9 * 32 + 14 = 302.
  return (AsciiLower(name[0]) - 'a' + 1) * 32 + (AsciiLower(name[1]) - 'a' + 1);
}

void TTopLevelDomains::Clear() {
  twoLetter_ = false;
  thirdLetters_ = 0;
  longer_.clear();
}

void TTopLevelDomains::Add(std::string_view name) {
  if (name.size() == 2) {
    twoLetter_ = true;
  } else if (name.size() == 3) {
    // A three-letter name whose third character is not a letter is not recorded.
    if (IsAsciiLetter(name[2]))
      thirdLetters_ |= uint32_t{1} << ((static_cast<unsigned char>(name[2]) - 1) % 32);
  } else if (name.size() > 3) {
    longer_.emplace_back(name.substr(2));
  }
}

void TTopLevelDomains::Sort() {
  // Sorted and de-duplicated so that Contains can use a binary search.
  std::sort(longer_.begin(), longer_.end());
  longer_.erase(std::unique(longer_.begin(), longer_.end()), longer_.end());
}

bool TTopLevelDomains::Contains(std::string_view name) const {
  if (name.size() == 2) return twoLetter_;
  if (name.size() == 3)
    return IsAsciiLetter(name[2]) &&
           (thirdLetters_ & (uint32_t{1} << ((static_cast<unsigned char>(name[2]) - 1) % 32))) != 0;
  // Only the tail from the third character is searched, compared as string views so no string is
  // built.
  return std::binary_search(longer_.begin(), longer_.end(), name.substr(2),
                            [](std::string_view a, std::string_view b) { return a < b; });
}

void TTopLevelDomainTable::SetTopLevelDomains(const std::vector<std::string>& entries) {
  for (auto& bucket : buckets_) bucket.Clear();
  for (const std::string& raw : entries) {
    const std::u32string decoded = DecodeUtf8(raw);
    std::u32string_view entry = TrimText(std::u32string_view(decoded));
    // Each remaining code point then fits one byte, and it is narrowed to that byte before
    // lower-casing.
    if (std::any_of(entry.begin(), entry.end(), [](char32_t c) { return c > 0xFF; })) continue;
    std::string name;
    for (const char32_t c : entry) name.push_back(AsciiLower(static_cast<char>(c)));
    // The length is checked before the dot is dropped, so ".a" passes here and is then skipped by
    // its bucket.
    if (name.size() < 2) continue;
    std::string_view view(name);
    if (view.front() == '.') view = TrimText(view.substr(1));
    const int bucket = DomainBucket(view);
    if (bucket < 0) continue;  // also the comment lines of the published list
    buckets_[static_cast<size_t>(bucket)].Add(view);
  }
  for (auto& bucket : buckets_) bucket.Sort();
}

bool TTopLevelDomainTable::IsTopLevelDomain(std::string_view name) const {
  const int bucket = DomainBucket(name);
  if (bucket < 0) return false;
  // DomainBucket folds case itself, but the stored entries are lower case, so the whole name is
  // lowered before the lookup.
  std::string lower(name);
  for (char& c : lower) c = AsciiLower(c);
  return buckets_[static_cast<size_t>(bucket)].Contains(lower);
}

}  // namespace brenvik
