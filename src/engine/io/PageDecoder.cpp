// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/PageDecoder.h"

#include <array>

#include "engine/io/TextLines.h"

namespace brenvik {

namespace {

// Each byte is converted on its own, so the result is valid UTF-8 whatever the input. The reserve
// is only a lower bound, because bytes of 128 or more grow to two or three bytes.
std::string FromCp1252(std::string_view line) {
  std::string text;
  text.reserve(line.size());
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
  // With a mark the state never changes and each line is judged alone, so one bad line does not
  // change how the next one is read.
  if (hasMark_) return IsValidUtf8(line) ? std::string(line) : FromCp1252(line);
  switch (state_) {
    case TPageEncoding::pencUndecided:
      // A 7-bit line reads the same either way and decides nothing.
      if (!HasHighByte(line)) return std::string(line);
      if (IsValidUtf8(line)) {
        state_ = TPageEncoding::pencUtf8;
        return std::string(line);
      }
      // Once the page is pencNotUtf8 it stays so: every later line goes to FromCp1252 until Reset.
      state_ = TPageEncoding::pencNotUtf8;
      return FromCp1252(line);
    case TPageEncoding::pencUtf8:
      if (IsValidUtf8(line)) return std::string(line);
      state_ = TPageEncoding::pencNotUtf8;
      return FromCp1252(line);
    case TPageEncoding::pencNotUtf8:
      break;
  }
  return FromCp1252(line);
}

// The file's byte-order mark wins; only encAnsi falls through to what the page has shown so far.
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
  switch (pageState) {
    case TPageEncoding::pencUtf8:
      return "UTF8";
    case TPageEncoding::pencNotUtf8:
      return "NOT UTF8";
    case TPageEncoding::pencUndecided:
      break;
  }
  // An undecided page of a file without a mark shows an empty panel.
  return {};
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
  // The UTF-8 forms of the bytes 128..255, from the one Windows-1252 table of the program.
  static const std::array<std::string, 128> forms = [] {
    std::array<std::string, 128> table;
    for (size_t k = 0; k < table.size(); ++k)
      AppendCp1252AsUtf8(static_cast<unsigned char>(0x80 + k), table[k]);
    return table;
  }();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    size_t k = 0;
    while (k < forms.size() && text.substr(i, forms[k].size()) != forms[k]) ++k;
    // A character outside Windows-1252, or a byte that starts no listed form, makes the whole text
    // unconvertible.
    if (k == forms.size()) return std::nullopt;
    out.push_back(static_cast<char>(0x80 + k));
    i += forms[k].size();
  }
  return out;
}

}  // namespace brenvik
