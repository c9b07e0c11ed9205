// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace brenvik {

// The options of the address check. The Clean page sets them before each run; the scanners
// only read them.
struct TAddressRules {
  // An address longer than this is rejected; 0 = no limit.
  int32_t MaxAddressLength = 45;
  // Largest number of dots in the domain; one more is allowed for country domains; 0 = off.
  int32_t RejectDomainDots = 0;
  // Reject a domain whose first character is a digit.
  bool RejectNumericDomains = false;
  // The last label must be a generic or a country top-level domain.
  bool RejectInvalidTld = false;
  // The local part must hold at least one letter.
  bool RejectNumbersOnly = false;
  // Reject an address that matches this expression ("/pattern/flags" or a plain pattern).
  std::string RejectPattern;
  // Blanks may stand inside AOL user names (they are removed) and end other local parts.
  bool AllowAolSpaces = false;
  // Emit only the first address of each domain.
  bool NoDuplicateDomains = false;
  // Translate input bytes from the OEM code page before scanning.
  bool ConvertOemToAnsi = false;
  // Bounds of an AOL user name.
  int32_t AolMinLength = 3;
  int32_t AolMaxLength = 33;
};

}  // namespace brenvik
