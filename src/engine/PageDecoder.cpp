// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PageDecoder.h"

#include "engine/TextLines.h"

namespace brenvik {

namespace {

std::string FromCp1252(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  // Each byte is read as one Windows-1252 character and appended in its UTF-8 form.
  for (const char c : line) AppendCp1252AsUtf8(static_cast<unsigned char>(c), text);
  return text;
}

bool HasHighByte(std::string_view line) noexcept {
  for (const char c : line)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

std::string TPageDecoder::Decode(std::string_view line) {
  // When hasMark_ is set, each line is checked on its own and state_ is never changed.
  if (hasMark_) return IsValidUtf8(line) ? std::string(line) : FromCp1252(line);
  switch (state_) {
    case TPageEncoding::pencUndecided:
      // A 7-bit line reads the same either way and decides nothing.
      if (!HasHighByte(line)) return std::string(line);
      // The first line with a byte at 0x80 or above settles the page's state.
      if (IsValidUtf8(line)) {
        state_ = TPageEncoding::pencUtf8;
        return std::string(line);
      }
      state_ = TPageEncoding::pencNotUtf8;
      return FromCp1252(line);
    case TPageEncoding::pencUtf8:
      if (IsValidUtf8(line)) return std::string(line);
      // One invalid line switches the page to not-UTF-8 for good; later lines are all converted
      // from Windows-1252, even though earlier valid lines were passed through unchanged.
      state_ = TPageEncoding::pencNotUtf8;
      return FromCp1252(line);
    case TPageEncoding::pencNotUtf8:
      break;
  }
  return FromCp1252(line);
}

std::string EncodingPanelText(TTextEncoding fileEncoding, TPageEncoding pageState) {
  switch (fileEncoding) {
    case TTextEncoding::encUtf8Bom:
      return "UTF8-BOM";
    case TTextEncoding::encUtf16LE:
      return "UTF16-BOM-LE";
    case TTextEncoding::encUtf16BE:
      return "UTF16-BOM-BE";
    case TTextEncoding::encAnsi:
      break;
  }
  // A file with no byte-order mark shows what Decode has concluded so far, and an undecided page
  // shows an empty text.
  switch (pageState) {
    case TPageEncoding::pencUtf8:
      return "UTF8";
    case TPageEncoding::pencNotUtf8:
      return "NOT UTF8";
    case TPageEncoding::pencUndecided:
      break;
  }
  return {};
}

}  // namespace brenvik
