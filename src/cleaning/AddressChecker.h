// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cleaning/AddressCharClasses.h"
#include "cleaning/AddressRules.h"
#include "cleaning/CountryDomainList.h"
#include "cleaning/RejectPattern.h"

namespace brenvik {

// The address check shared by every extraction and cleaning path. Holds the byte classes built
// from the rules and reads the rules and the country list by reference (their owner keeps
// them alive and changes them only between runs). Not thread-safe.
class TAddressChecker {
 public:
  using TLog = std::function<void(const std::string&)>;

  TAddressChecker(const TAddressRules& rules, const TCountryDomainList& countryDomains, TLog log = {});

  // Rebuilds the byte classes from the rules and takes over the reject pattern; call after the
  // rules were set, before a run.
  void BuildAddressCharClasses();
  const TAddressCharClasses& Classes() const noexcept { return classes_; }
  const TAddressRules& Rules() const noexcept { return rules_; }

  // True when the candidate start..last (inclusive; '@' at `at`; a NUL may follow `last`) is a
  // valid address. A valid candidate is lower-cased in place (ASCII letters only); an invalid
  // one is left unchanged. `isAol` selects the AOL user-name rule.
  bool CheckAddress(char* start, char* last, bool isAol, const char* at);

  // True when the reject pattern is set, compiles and matches `address`.
  bool MatchesRejectPattern(std::string_view address);

  // True when `label` (".de") is a country domain of the list.
  bool IsCountryDomain(std::string_view label) const { return countryDomains_.Contains(label); }

 private:
  const TAddressRules& rules_;
  const TCountryDomainList& countryDomains_;
  TLog log_;
  TAddressCharClasses classes_;
  TRejectPattern rejectPattern_;
};

// True when at..last is "@aol.com", ignoring letter case.
bool IsAolDomain(const char* at, const char* last) noexcept;

}  // namespace brenvik
