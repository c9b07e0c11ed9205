// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// Bucket of a name by its first two characters folded to lower case:
// (first - 'a' + 1) * 32 + (second - 'a' + 1); -1 when they are not both letters a-z.
int DomainBucket(std::string_view name) noexcept;
inline constexpr size_t kDomainBuckets = 1024;

// The top-level domains that start with one pair of letters: whether the pair alone is one,
// the three-letter ones as a set of third letters, and the longer ones as the sorted texts from
// their third character on ('info' is "fo" in bucket "in"). Stored in lower case.
class TTopLevelDomains {
 public:
  void Clear();
  // `name`: lower case, at least two characters, its first two belong to this bucket.
  void Add(std::string_view name);
  void Sort();
  bool Contains(std::string_view name) const;  // `name` in lower case

  bool TwoLetter() const noexcept { return twoLetter_; }
  uint32_t ThirdLetters() const noexcept { return thirdLetters_; }
  const std::vector<std::string>& Longer() const noexcept { return longer_; }

 private:
  bool twoLetter_ = false;
  uint32_t thirdLetters_ = 0;  // bit (code - 1) mod 32, so both letter cases share a bit
  std::vector<std::string> longer_;
};

// The 1,024 buckets of the top-level-domain list.
class TTopLevelDomainTable {
 public:
  // SetTopLevelDomains: empties and refills the buckets from UTF-8 entries. Entries are trimmed
  // and lower-cased; one with a character above U+00FF counts as empty; one leading dot is
  // dropped; entries shorter than two characters or not starting with two letters are skipped.
  void SetTopLevelDomains(const std::vector<std::string>& entries);
  // True when `name` (any letter case) is a top-level domain of the list.
  bool IsTopLevelDomain(std::string_view name) const;
  const TTopLevelDomains& Bucket(size_t index) const { return buckets_[index]; }

 private:
  std::array<TTopLevelDomains, kDomainBuckets> buckets_;
};

}  // namespace brenvik
