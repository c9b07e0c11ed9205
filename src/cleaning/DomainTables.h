// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/CountryDomainList.h"
#include "cleaning/DomainSuffixList.h"
#include "cleaning/TopLevelDomains.h"

namespace brenvik {

// The three editable reference lists.
enum class TReferenceList { CountryDomains, TopLevelDomains, DomainSuffixes };

// Name of the built-in resource ("CNTRDOMS", "TLD", "DOMSFX") and of the user copy beside the
// program ("cntrdoms.txt", "tld.txt", "domsfx.txt").
std::string_view ReferenceResourceName(TReferenceList list) noexcept;
std::string_view ReferenceFileName(TReferenceList list) noexcept;
std::filesystem::path ReferenceListPath(TReferenceList list, const std::filesystem::path& programDir);

// The list as a page starts with it: the built-in text, replaced by the user copy in
// `programDir` when that exists; one entry per line, UTF-8. A user copy that exists but cannot
// be read raises EOSError.
std::vector<std::string> LoadReferenceList(TReferenceList list, const std::filesystem::path& programDir);
// Writes the user copy (created or overwritten): UTF-8 without byte-order mark, CR LF after
// every entry. Raises EOSError on failure.
void SaveReferenceList(TReferenceList list, const std::vector<std::string>& entries,
                       const std::filesystem::path& programDir);

// The engine's domain reference structures. Rebuilt by the page's start before a run; the
// worker only reads them during the run.
class TDomainTables {
 public:
  TCountryDomainList CountryDomainList;

  void SetCountryDomains(const std::vector<std::string>& entries) { CountryDomainList.Set(entries); }
  void SetTopLevelDomains(const std::vector<std::string>& entries) { topLevel_.SetTopLevelDomains(entries); }
  void SetDomainSuffixes(const std::vector<std::string>& entries) { suffixes_.SetDomainSuffixes(entries); }
  bool IsTopLevelDomain(std::string_view name) const { return topLevel_.IsTopLevelDomain(name); }
  TSuffixRule FindSuffixRule(std::string_view suffix) const { return suffixes_.FindSuffixRule(suffix); }

  const TTopLevelDomainTable& TopLevelDomains() const noexcept { return topLevel_; }
  const TDomainSuffixTable& DomainSuffixes() const noexcept { return suffixes_; }

 private:
  TTopLevelDomainTable topLevel_;
  TDomainSuffixTable suffixes_;
};

}  // namespace brenvik
