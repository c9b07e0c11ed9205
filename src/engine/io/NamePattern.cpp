// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/NamePattern.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "engine/io/FileOps.h"
#include "engine/io/FileSystem.h"

namespace brenvik {

namespace {

// Expects `at` ≤ text.size(), and `word` must be lowercase because only `text` is folded.
bool StartsWithCaseless(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

// Zero-pads to at least `width` digits and never truncates, so (7, 2) gives "07" and a five-digit
// year stays whole.
void AppendNumber(std::string& out, int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  out += buffer;
}

}  // namespace

// Uses local time, and tokens match without regard to case. Characters outside any token are
// copied literally, so "yyy" yields a two-digit year followed by a "y".
std::string FormatDateTime(std::string_view format, std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < format.size();) {
    // "yyyy" must be tried before "yy", or a four-digit year would print as two two-digit years.
    if (StartsWithCaseless(format, i, "yyyy")) {
      AppendNumber(out, local.tm_year + 1900, 4);
      i += 4;
    } else if (StartsWithCaseless(format, i, "yy")) {
      // For 2024, tm_year is 124, which gives "24".
      AppendNumber(out, local.tm_year % 100, 2);
      i += 2;
    } else if (StartsWithCaseless(format, i, "mm")) {
      // "mm" right after an hour means minutes, as users of such formats expect.
      if (afterHour)
        AppendNumber(out, local.tm_min, 2);
      else
        AppendNumber(out, local.tm_mon + 1, 2);
      i += 2;
    } else if (StartsWithCaseless(format, i, "dd")) {
      AppendNumber(out, local.tm_mday, 2);
      i += 2;
    } else if (StartsWithCaseless(format, i, "hh")) {
      AppendNumber(out, local.tm_hour, 2);
      i += 2;
      afterHour = true;
      // `continue` skips the reset at the end of the loop, so an "mm" right after this token, or
      // after separators, means minutes.
      continue;
    } else if (StartsWithCaseless(format, i, "nn")) {
      AppendNumber(out, local.tm_min, 2);
      i += 2;
    } else if (StartsWithCaseless(format, i, "ss")) {
      AppendNumber(out, local.tm_sec, 2);
      i += 2;
    } else {
      out += format[i++];
      // separators between an hour and its minutes keep the hour context ("hh:mm")
      if (std::isalnum(static_cast<unsigned char>(out.back()))) afterHour = false;
      continue;
    }
    // Any token other than "hh" ends the hour context, so "ss mm" gives the month.
    afterHour = false;
  }
  return out;
}

// Replaces each %%date%% or %%date:FORMAT%% with the formatted time and copies other %%…%% pairs
// unchanged. Text after an unpaired %% is kept as it stands. For example, "log_%%date%%.txt"
// becomes "log_", then the "yyyy_mm_dd" date, then ".txt".
std::string ExpandNamePattern(std::string_view text, std::chrono::system_clock::time_point time) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t open = text.find("%%", pos);
    if (open == std::string_view::npos) break;
    const size_t close = text.find("%%", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    const std::string_view content = text.substr(open + 2, close - open - 2);
    const size_t colon = content.find(':');
    const std::string_view word = content.substr(0, colon);
    // The size check demands exactly "date", so "dates" is not expanded.
    if (word.size() == 4 && StartsWithCaseless(word, 0, "date")) {
      std::string_view format =
          colon == std::string_view::npos ? std::string_view() : content.substr(colon + 1);
      // An empty format after the colon also falls back to the default.
      if (format.empty()) format = "yyyy_mm_dd";
      out += FormatDateTime(format, time);
    } else {
      out.append(text.substr(open, close + 2 - open));
    }
    // Scanning resumes after the closing %%, so it can never open the next pair.
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::string> LoadListFile(const std::string& fileName) {
  TFileHandle file(fileName, TFileHandle::TMode::Read);
  std::string bytes(file.Size(), '\0');
  // The string shrinks to the number of bytes actually read.
  bytes.resize(file.ReadFullAt(bytes.data(), bytes.size(), 0));
  return DecodeListFile(bytes, HasExtension(fileName, ".flt"));
}

std::vector<std::string> DecodeListFile(std::string_view bytes, bool flt) {
  std::vector<std::string> entries;
  if (flt) {
    if (bytes.size() < 2) return entries;
    // The binary form starts with a two-byte little-endian count, followed by entries that each
    // have a one-byte length.
    const size_t count = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
    size_t at = 2;
    for (size_t i = 0; i < count && at < bytes.size(); ++i) {
      const size_t length = static_cast<unsigned char>(bytes[at++]);
      // A truncated entry ends decoding, and the entries read so far are kept. For 02 00 03 'a'
      // 'b' 'c' 00, the result is just "abc".
      if (at + length > bytes.size()) break;
      // Zero-length entries are skipped in this form. Text lines keep empty ones, so "a\n\nb"
      // gives "a", "", "b".
      if (length) entries.emplace_back(bytes.substr(at, length));
      at += length;
    }
    return entries;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    entries.emplace_back(bytes.substr(start, end - start));
    // CR LF ends a single line. A final line end adds no empty entry, because the loop stops at
    // the end of the bytes.
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return entries;
}

}  // namespace brenvik
