// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/AddressChecker.h"

namespace brenvik {

TAddressChecker::TAddressChecker(const TAddressRules& rules, const TCountryDomainList& countryDomains,
                                 TLog log)
    : rules_(rules), countryDomains_(countryDomains), log_(std::move(log)) {
  // The byte classes are built at once, so a checker can check addresses right after construction.
  BuildAddressCharClasses();
}

// The brenvik:: qualifier is needed here, because unqualified the name would find this member
// instead of the free builder.
void TAddressChecker::BuildAddressCharClasses() {
  classes_ = brenvik::BuildAddressCharClasses(rules_.AllowAolSpaces);
  rejectPattern_.Set(rules_.RejectPattern);
}

bool TAddressChecker::MatchesRejectPattern(std::string_view address) {
  // The pattern is set again before each match, so a change to the rules' pattern after the last
  // rebuild still applies.
  rejectPattern_.Set(rules_.RejectPattern);
  return rejectPattern_.Matches(address, log_);
}

bool TAddressChecker::CheckAddress(char* start, char* last, bool isAol, const char* at) {
  const ptrdiff_t localLength = at - start;
  // Two characters before the '@' at least, one after it.
  if (localLength < 2 || last - at < 1) return false;
  const ptrdiff_t length = last - start + 1;
  if (rules_.MaxAddressLength > 0 && length > rules_.MaxAddressLength) return false;

  if (isAol) {
    if (localLength < rules_.AolMinLength || localLength > rules_.AolMaxLength || !IsAsciiLetter(*start))
      return false;
  } else if (!IsAsciiLetter(*start) && !IsAsciiDigit(*start)) {
    return false;
  }
  // A domain may not start with '-', nor with a digit when numeric domains are rejected.
  if (at[1] == '-' || (rules_.RejectNumericDomains && IsAsciiDigit(at[1]))) return false;
  if (!IsAsciiLetter(*last)) return false;

  // One pass for the class test and the dot rules: no dot first or last, beside the '@' or
  // beside another dot; at least one dot somewhere.
  int dots = 0, domainDots = 0;
  const char* lastDot = nullptr;
  bool letterBeforeAt = false;
  char previous = 0;
  // Every byte, the user name included, is tested against Domain rather than Local, so a blank
  // that FinishCandidate left in place fails here.
  for (const char* p = start; p <= last; ++p) {
    const char c = *p;
    if (c == '.') {
      // p[1] is read only when p is before last, because p == last returns first.
      if (p == start || p == last || previous == '.' || previous == '@' || p[1] == '@') return false;
      ++dots;
      if (p > at) {
        ++domainDots;
        lastDot = p;
      }
    } else if (p == at) {
      // the one '@'
    } else if (!classes_.IsDomain(c)) {
      return false;
    } else if (p < at && IsAsciiLetter(c)) {
      letterBeforeAt = true;
    }
    previous = c;
  }
  if (dots == 0) return false;
  if (rules_.RejectNumbersOnly && !letterBeforeAt) return false;

  bool countryChecked = false, isCountry = false;
  if (rules_.RejectInvalidTld) {
    if (!lastDot) return false;
    const std::string_view label(lastDot, static_cast<size_t>(last - lastDot + 1));
    if (!IsGenericTld(label)) {
      isCountry = countryDomains_.Contains(label);
      countryChecked = true;
      if (!isCountry) return false;
    }
  }
  const int n = rules_.RejectDomainDots;
  if (n > 0 && domainDots > n) {
    if (domainDots > n + 1) return false;
    if (!countryChecked) {
      const std::string_view label(lastDot, static_cast<size_t>(last - lastDot + 1));
      isCountry = countryDomains_.Contains(label);
    }
    if (!isCountry) return false;
  }
  // The pattern sees the candidate in its original case, because lower-casing happens only after
  // every test has passed.
  if (!rules_.RejectPattern.empty() &&
      MatchesRejectPattern(std::string_view(start, static_cast<size_t>(length))))
    return false;

  for (char* p = start; p <= last; ++p) *p = AsciiLower(*p);
  return true;
}

bool IsAolDomain(const char* at, const char* last) noexcept {
  // The length test comes first, so the loop never reads past last.
  if (last - at + 1 != 8) return false;
  static constexpr char kAol[] = "@aol.com";
  for (int i = 0; i < 8; ++i)
    if (AsciiLower(at[i]) != kAol[i]) return false;
  return true;
}

}  // namespace brenvik
