// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brenvik {

// The 8-bit code pages language tables are written in.
enum class TCodePage { Windows1251, Windows1252 };

// The code page of the tables of a language package: Cyrillic languages use Windows-1251,
// every other language Windows-1252.
TCodePage LanguageCodePage(std::string_view languageCode) noexcept;

// `bytes` of the code page as UTF-8 (ASCII unchanged; the one undefined byte of 1251 becomes
// U+FFFD).
std::string CodePageToUtf8(std::string_view bytes, TCodePage codePage);

// The code-page form of UTF-8 `text`; nullopt when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> Utf8ToCodePage(std::string_view text, TCodePage codePage);

}  // namespace brenvik
