// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// The user's country domains joined into one 8-bit string: every entry lower-cased, with a
// leading dot and followed by '|' (".ac|.ad|..."), plus the shortest and longest entry length
// (dot included). Absent (shortest 1, longest 0) until built, and then nothing matches.
class TCountryDomainList {
 public:
  // SetCountryDomains: rebuilds the list from the page's entries (UTF-8 text, one per line).
  // Entries are trimmed; one holding a character above U+00FF counts as empty; empty entries
  // and a lone "." are skipped; a dot is put in front when missing.
  void Set(const std::vector<std::string>& entries);

  // True when `label` (a dot and a name, any letter case) lies within the entry lengths and
  // occurs in the joined text.
  bool Contains(std::string_view label) const;

  bool Absent() const noexcept { return text_.empty(); }
  const std::string& Text() const noexcept { return text_; }
  int Shortest() const noexcept { return shortest_; }
  int Longest() const noexcept { return longest_; }

 private:
  std::string text_;
  int shortest_ = 1;
  int longest_ = 0;
};

// The fixed generic top-level domains of the address check, with their shortest and longest
// length measured from dot to dot.
inline constexpr std::string_view kGenericTldList =
    ".com.net.org.biz.info.edu.aero.asia.cat.coop.jobs.mobi.museum.name.pro.tel.travel.gov.int.mil";
inline constexpr int kGenericTldShortest = 4;
inline constexpr int kGenericTldLongest = 7;

// True when `label` (".info", any letter case) is one of kGenericTldList: its length lies within
// the list's bounds, its first occurrence is found and a dot or the end follows it.
bool IsGenericTld(std::string_view label);

}  // namespace brenvik
