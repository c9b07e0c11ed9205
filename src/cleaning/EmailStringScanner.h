// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "cleaning/AddressEmitter.h"

namespace brenvik {

// Finds the addresses in one string (a spreadsheet cell) and emits them. Takes the byte
// classes and the AOL option from the emitter's checker when created. Applies neither the skip
// filter nor the OEM translation; writes nothing to the rejected file.
class TEmailStringScanner {
 public:
  explicit TEmailStringScanner(TAddressEmitter& emitter);

  // Emits every address found in `text` (scanned on a private copy).
  void ScanString(std::string_view text);

 private:
  TAddressEmitter& emitter_;
  TAddressCharClasses classes_;
  bool allowAolSpaces_;
  std::string copy_;
};

}  // namespace brenvik
