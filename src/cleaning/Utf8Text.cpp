// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/Utf8Text.h"

#include "engine/text/Utf16.h"

namespace brenvik {

// Each lead byte decides how many continuation bytes follow. C0, C1, F5 to FF and lone
// continuation bytes get no count and are copied as they stand. For example, C3 A9 gives cp =
// (0xC3 & 0x1F) << 6 | (0xA9 & 0x3F) = 0xE9.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // A code point never takes fewer than one byte, so the byte count is an upper bound on the
  // output length.
  out.reserve(text.size());
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = b[i];
    size_t extra = 0;
    char32_t cp = lead;
    // Starting at C2 leaves out C0 and C1, which can only encode overlong two-byte forms, so the
    // two-byte case needs no overlong check below.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
    }
    // ASCII bytes also take the invalid branch, which pushes the byte unchanged, so they come out
    // right.
    bool valid = extra > 0;
    if (valid) {
      for (size_t k = 1; k <= extra; ++k) {
        // A sequence cut off by the end of the text, or broken by a byte outside 80 to BF, fails
        // here.
        if (i + k >= n || (b[i + k] & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        cp = (cp << 6) | (b[i + k] & 0x3F);
      }
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not valid sequences.
    if (valid && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                  (cp >= 0xD800 && cp <= 0xDFFF)))
      valid = false;
    if (valid) {
      out.push_back(cp);
      i += extra + 1;
    } else {
      // Only the lead byte is consumed, and the bytes after it are examined again as leads. For
      // example, E2 41 gives U+00E2 and then 'A'.
      out.push_back(lead);
      ++i;
    }
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  char buffer[4];
  // The four-byte buffer holds the longest encoding. The count returned by the code-point overload
  // decides how many bytes are appended.
  for (const char32_t cp : text) out.append(buffer, brenvik::EncodeUtf8(static_cast<uint32_t>(cp), buffer));
  return out;
}

namespace {
std::u32string_view TrimView(std::u32string_view text) noexcept {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= 32) ++begin;
  while (end > begin && text[end - 1] <= 32) --end;
  return text.substr(begin, end - begin);
}
}  // namespace

std::string_view TrimText(std::string_view text) noexcept {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

std::u32string_view TrimText(std::u32string_view text) noexcept {
  return TrimView(text);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  // The mark is dropped only at the very start; a mark later in the text stays in its line.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // A CR LF or LF CR pair is one line end.
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
    start = i + 1;
  }
  // Text after the last line end becomes the last line; text ending in a line end adds nothing.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace brenvik
