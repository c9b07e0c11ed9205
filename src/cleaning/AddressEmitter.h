// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "cleaning/AddressChecker.h"
#include "cleaning/AddressOutput.h"
#include "cleaning/SeenDomainSet.h"

namespace brenvik {

// Checks candidates and writes the valid ones: the address check, then "No duplicate domains"
// (when `seenDomains` is given), then one result line. All references must outlive the emitter.
class TAddressEmitter {
 public:
  TAddressEmitter(TAddressChecker& checker, IAddressOutput& output, TSeenDomainSet* seenDomains,
                  uint64_t& duplicatesCount)
      : checker_(checker), output_(output), seenDomains_(seenDomains), duplicatesCount_(duplicatesCount) {}

  TAddressChecker& Checker() noexcept { return checker_; }
  IAddressOutput& Output() noexcept { return output_; }

  // EmitAddress: true when the candidate start..last ('@' at `at`) passed the check, its domain
  // was not seen yet, and the address was appended to the output. Nothing is rejected here.
  bool EmitAddress(char* start, char* last, bool isAol, char* at);

  // The block extractor's form: a failing candidate, and a valid one whose domain was seen
  // (lower-cased), go to the rejected output instead.
  void EmitOrReject(char* start, char* last, bool isAol, char* at);

  // "No duplicate domains": false (and one more duplicate counted) when `domain` was seen;
  // otherwise remembers it. Always true when the rule is off.
  bool TakeDomain(std::string_view domain);

 private:
  TAddressChecker& checker_;
  IAddressOutput& output_;
  TSeenDomainSet* seenDomains_;
  uint64_t& duplicatesCount_;
};

// Locating a candidate around one '@' (common to the three scanners) on a writable buffer.
struct TAddressCandidate {
  char* Start;
  char* Last;
  char* At;
  bool IsAol;
};

// Skips blanks at the start, tells whether the domain is "@aol.com" and applies the AOL rule
// (with `allowAolSpaces`): an AOL user name loses its blanks (the other characters move
// rightwards against the '@'); any other candidate starts after its last blank.
inline TAddressCandidate FinishCandidate(char* start, char* last, char* at, bool allowAolSpaces) noexcept {
  while (start < at && *start == ' ') ++start;
  const bool isAol = IsAolDomain(at, last);
  if (allowAolSpaces) {
    if (isAol) {
      char* to = at;
      for (char* from = at; from > start;) {
        --from;
        if (*from != ' ') *--to = *from;
      }
      start = to;
    } else {
      for (char* p = at; p > start; --p)
        if (p[-1] == ' ') {
          start = p;
          break;
        }
    }
  }
  return {start, last, at, isAol};
}

}  // namespace brenvik
