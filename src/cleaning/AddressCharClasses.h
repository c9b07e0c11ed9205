// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace brenvik {

// The two byte classes that decide how far an address reaches from its '@': leftwards over
// `Local`, rightwards over `Domain`. Neither holds '@', so a candidate has exactly one.
struct TAddressCharClasses {
  std::array<uint8_t, 256> Local{};
  std::array<uint8_t, 256> Domain{};

  bool IsLocal(char c) const noexcept { return Local[static_cast<unsigned char>(c)] != 0; }
  bool IsDomain(char c) const noexcept { return Domain[static_cast<unsigned char>(c)] != 0; }
};

// Letters, digits, '-', '.' and '_' in both classes; the blank in `Local` only when
// `allowAolSpaces` is set.
TAddressCharClasses BuildAddressCharClasses(bool allowAolSpaces);

// ASCII-only helpers shared by the address rules (no locale).
inline bool IsAsciiLetter(char c) noexcept {
  return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}
inline bool IsAsciiDigit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}
inline char AsciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}
inline char AsciiUpper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c & ~0x20) : c;
}

}  // namespace brenvik
