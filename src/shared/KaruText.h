// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text helpers both sides of the extension boundary use: UTF-16 <-> UTF-8 and the value forms
// of the settings text (line lists, Booleans, numbers).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

using TLineList = std::vector<std::string>;

// UTF-16 to UTF-8; a surrogate pair becomes one code point, an unpaired surrogate becomes
// U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// A NUL-terminated UTF-16 text (null reads as empty).
std::string Utf16ToUtf8(const char16_t* text);
// UTF-8 to UTF-16. A byte that does not start a valid UTF-8 sequence is taken as a
// Windows-1252 character, so 8-bit text survives the trip instead of turning into U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// A line list as sent: every line followed by CR LF.
std::string JoinLines(const TLineList& lines);
// Splits at CR LF, CR or LF; a final line break does not add an empty line; "" gives none.
TLineList SplitLines(std::string_view text);

// Booleans are sent as "1" / "0" and read as true only for exactly "1".
inline const char* BoolText(bool value) noexcept {
  return value ? "1" : "0";
}
inline bool ReadBool(std::string_view text) noexcept {
  return text == "1";
}

// A decimal 32-bit number, optionally signed, nothing else around it; false when `text` is
// not one (value unchanged).
bool ParseInt32(std::string_view text, int32_t& value) noexcept;
// The number, or `fallback` when the text is not a number.
inline int32_t ReadInt32(std::string_view text, int32_t fallback = 0) noexcept {
  int32_t value = fallback;
  return ParseInt32(text, value) ? value : fallback;
}

}  // namespace brenvik
