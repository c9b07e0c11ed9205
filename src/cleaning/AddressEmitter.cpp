// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/AddressEmitter.h"

namespace brenvik {

bool TAddressEmitter::TakeDomain(std::string_view domain) {
  // With no set, or with the rule off, every domain passes and none is stored.
  if (!seenDomains_ || !checker_.Rules().NoDuplicateDomains) return true;
  if (seenDomains_->Insert(domain)) return true;
  ++duplicatesCount_;
  return false;
}

bool TAddressEmitter::EmitAddress(char* start, char* last, bool isAol, char* at) {
  if (!checker_.CheckAddress(start, last, isAol, at)) return false;
  // The domain is read after CheckAddress has lower-cased it, so "X.com" and "x.com" count as the
  // same domain.
  if (!TakeDomain(std::string_view(at + 1, static_cast<size_t>(last - at)))) return false;
  output_.AddLine(start, static_cast<size_t>(last - start + 1));
  return true;
}

void TAddressEmitter::EmitOrReject(char* start, char* last, bool isAol, char* at) {
  const size_t length = static_cast<size_t>(last - start + 1);
  if (checker_.CheckAddress(start, last, isAol, at) &&
      TakeDomain(std::string_view(at + 1, static_cast<size_t>(last - at)))) {
    output_.AddLine(start, length);
    return;
  }
  // A failed candidate is dropped silently unless the output keeps rejected texts.
  if (output_.KeepsRejected()) output_.AddRejected(start, length);
}

}  // namespace brenvik
