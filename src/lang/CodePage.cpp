// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/CodePage.h"

#include <array>
#include <cstdint>

#include "engine/io/PageDecoder.h"
#include "engine/io/TextLines.h"
#include "engine/text/Utf16.h"

namespace brenvik {

namespace {

// Windows-1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

uint32_t Cp1251CodePoint(unsigned char byte) noexcept {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kCp1251High[byte - 0x80];
}

// The reverse uses the same ranges plus a linear search of the 64 slots; a slot holding 0xFFFD
// never matches, so that code point gets no byte.
std::optional<char> CodePointToCp1251(uint32_t codePoint) noexcept {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  if (codePoint >= 0x0410 && codePoint <= 0x044F) return static_cast<char>(0xC0 + (codePoint - 0x0410));
  for (size_t i = 0; i < kCp1251High.size(); ++i)
    if (kCp1251High[i] == codePoint && codePoint != 0xFFFD) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `at`; nullopt for a malformed one.
std::optional<uint32_t> NextCodePoint(std::string_view text, size_t& at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte's high bits give the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
  // continuation byte or any other lead gives 0 and fails.
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  // A sequence cut off by the end of the text fails before any byte past the end is read.
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // 0x7F >> length keeps the lead's payload bits, 0x1F for length 2: for C3 A9, 0xC3 & 0x1F = 3,
  // then (3 << 6) | 0x29 = 0xE9.
  uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  at += length;
  return codePoint;
}

}  // namespace

// Only these exact upper-case codes choose Windows-1251; any other code gives Windows-1252.
TCodePage LanguageCodePage(std::string_view languageCode) noexcept {
  // Russian, Ukrainian, Belarusian, Bulgarian, Serbian (Cyrillic), Macedonian.
  for (std::string_view cyrillic : {"RUS", "UKR", "BEL", "BGR", "SRB", "MKI"})
    if (languageCode == cyrillic) return TCodePage::Windows1251;
  return TCodePage::Windows1252;
}

std::string CodePageToUtf8(std::string_view bytes, TCodePage codePage) {
  std::string out;
  // The reserve is only a starting size; the string grows if the non-ASCII bytes need more room.
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (codePage == TCodePage::Windows1252) {
      AppendCp1252AsUtf8(byte, out);
    } else {
      char buffer[4];
      out.append(buffer, EncodeUtf8(Cp1251CodePoint(byte), buffer));
    }
  }
  return out;
}

std::optional<std::string> Utf8ToCodePage(std::string_view text, TCodePage codePage) {
  if (codePage == TCodePage::Windows1252) return Utf8ToCp1252(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto codePoint = NextCodePoint(text, at);
    // Malformed UTF-8, or a character Windows-1251 cannot hold, fails the whole text with no
    // partial output; U+0416 becomes 0xC0 + 6 = 0xC6.
    if (!codePoint) return std::nullopt;
    const auto byte = CodePointToCp1251(*codePoint);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

}  // namespace brenvik
