// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/EmailStringScanner.h"

#include <cstring>

namespace brenvik {

TEmailStringScanner::TEmailStringScanner(TAddressEmitter& emitter)
    : emitter_(emitter),
      classes_(emitter.Checker().Classes()),
      allowAolSpaces_(emitter.Checker().Rules().AllowAolSpaces) {}

void TEmailStringScanner::ScanString(std::string_view text) {
  // The scan writes a NUL into the text, so it works on a copy and leaves the caller's string
  // unchanged.
  copy_.assign(text);
  char* const begin = copy_.data();
  char* const end = begin + copy_.size();  // std::string keeps a writable NUL here
  char* p = begin;
  while (p < end) {
    char* at = static_cast<char*>(std::memchr(p, '@', static_cast<size_t>(end - p)));
    if (!at) break;
    // Without a window limit, the domain is walked first and then the local part, each as far as
    // the byte classes allow.
    char* last = at;
    while (last + 1 < end && classes_.IsDomain(last[1])) ++last;
    char* start = at;
    while (start > begin && classes_.IsLocal(start[-1])) --start;
    const char saved = last[1];
    // The candidate is NUL-terminated while handled, then the byte is restored.
    last[1] = '\0';
    const TAddressCandidate candidate = FinishCandidate(start, last, at, allowAolSpaces_);
    emitter_.EmitAddress(candidate.Start, candidate.Last, candidate.IsAol, candidate.At);
    last[1] = saved;
    // The next '@' is searched after the candidate's last domain byte.
    p = last + 1;
  }
}

}  // namespace brenvik
