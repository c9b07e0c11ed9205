// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/io/InFile.h"

namespace brenvik {

// What the lines of one page have shown about their encoding (files without a byte-order mark).
enum class TPageEncoding { pencUndecided, pencUtf8, pencNotUtf8 };

// Decodes the lines of one viewer page, in order, to UTF-8 for display.
//
// A file with a byte-order mark is UTF-8 as the reader delivers it (UTF-16 is converted while
// read): each line is taken as UTF-8, and a line that is not valid UTF-8 as Windows-1252. Without
// a mark the page decides as it goes: a valid UTF-8 line with a multi-byte sequence proves UTF-8,
// a line with a byte of 128 or more that is not valid UTF-8 proves the opposite, and 7-bit lines
// leave the question open. Proven UTF-8 lines are decoded as UTF-8 until one fails, which proves
// the opposite from there on; all other lines are taken as Windows-1252.
class TPageDecoder {
 public:
  explicit TPageDecoder(bool hasMark = false) noexcept : hasMark_(hasMark) {}

  // Starts a new page: undecided again.
  void Reset() noexcept { state_ = TPageEncoding::pencUndecided; }
  // The UTF-8 text of the next line of the page.
  std::string Decode(std::string_view line);
  TPageEncoding State() const noexcept { return state_; }

 private:
  bool hasMark_;
  TPageEncoding state_ = TPageEncoding::pencUndecided;
};

// The text of the viewer's encoding panel: the byte-order mark's name when the file has one
// ("UTF8-BOM", "UTF16-BOM-LE", "UTF16-BOM-BE"), else "UTF8" or "NOT UTF8" as the page has shown,
// else empty.
std::string EncodingPanelText(TTextEncoding fileEncoding, TPageEncoding pageState);

// The Windows-1252 form of the UTF-8 text `text`, which 8-bit lines hold where they hold it;
// nothing when a character has no such form. (The viewer searches 8-bit files for both forms.)
std::optional<std::string> Utf8ToCp1252(std::string_view text);

}  // namespace brenvik
