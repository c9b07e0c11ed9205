// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/AddressCharClasses.h"

namespace brenvik {

TAddressCharClasses BuildAddressCharClasses(bool allowAolSpaces) {
  TAddressCharClasses classes;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool member = c == '-' || c == '.' || c == '_' || IsAsciiDigit(c) || IsAsciiLetter(c);
    // The two classes differ only in the blank, which with allowAolSpaces may sit before the '@'
    // but never after it; '@' and bytes 128 to 255 belong to neither class.
    classes.Local[b] = member || (c == ' ' && allowAolSpaces);
    classes.Domain[b] = member;
  }
  return classes;
}

}  // namespace brenvik
