// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/DateText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "cleaning/AddressCharClasses.h"
#include "cleaning/Utf8Text.h"

namespace brenvik {

// Years run from 1 to 9999 under the Gregorian leap rule. For example, 1900-02-29 fails because
// 1900 divides by 100 but not 400, while 2000-02-29 passes.
bool IsValidDate(int year, int month, int day) noexcept {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

namespace {

// One piece of a date text: a number (with its digit count) or a word.
struct TToken {
  bool IsNumber = false;
  int Value = 0;
  int Digits = 0;
  std::string Word;
  char Separator = 0;  // the character that ended the token ('\0' at the end)
};

int MonthFromName(const std::string& word) {
  static constexpr std::array<const char*, 12> kNames = {"january",   "february", "march",    "april",
                                                         "may",       "june",     "july",     "august",
                                                         "september", "october",  "november", "december"};
  // A word matches when it is a prefix of a month name and has at least three letters. "mar" gives
  // 3 and "sep" gives 9, but "ma" and "mayday" give 0.
  if (word.size() < 3) return 0;
  for (size_t m = 0; m < kNames.size(); ++m) {
    const std::string_view name = kNames[m];
    if (word.size() <= name.size() && name.substr(0, word.size()) == word) return static_cast<int>(m) + 1;
  }
  if (word == "sept") return 9;
  return 0;
}

// Splits the date part into tokens; fails on characters that no date form uses.
bool Tokenize(std::string_view text, std::vector<TToken>& tokens) {
  size_t i = 0;
  while (i < text.size()) {
    TToken token;
    if (IsAsciiDigit(text[i])) {
      token.IsNumber = true;
      // At most nine digits are read, so Value stays within int. A tenth digit makes the whole
      // text fail at the next check.
      while (i < text.size() && IsAsciiDigit(text[i]) && token.Digits < 9) {
        token.Value = token.Value * 10 + (text[i++] - '0');
        ++token.Digits;
      }
      if (i < text.size() && IsAsciiDigit(text[i])) return false;
    } else if (IsAsciiLetter(text[i])) {
      while (i < text.size() && IsAsciiLetter(text[i])) token.Word += AsciiLower(text[i++]);
      // A single dot after a word belongs to the abbreviation. In "Jan. 31" the separator recorded
      // is therefore the blank.
      if (i < text.size() && text[i] == '.') ++i;  // "Jan."
    } else {
      return false;
    }
    // One separator, possibly followed by blanks ("Jan 31, 2020").
    if (i < text.size()) {
      const char c = text[i];
      if (c != '-' && c != '/' && c != '.' && c != ',' && c != ' ') return false;
      // The separator is kept so DateFromTokens can require the same one between the first two
      // numbers.
      token.Separator = c;
      ++i;
      while (i < text.size() && text[i] == ' ') ++i;
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

std::optional<TDateTime> DateFromTokens(const std::vector<TToken>& t) {
  if (t.size() != 3) return std::nullopt;
  TDateTime d;
  const auto number = [](const TToken& token, int maxDigits) {
    return token.IsNumber && token.Digits <= maxDigits;
  };
  if (t[0].IsNumber && t[1].IsNumber && t[2].IsNumber) {
    // The year-first form needs a four-digit year and equal separators, so "2020-01-31" is
    // accepted and "2020-01/31" is not.
    if (t[0].Digits == 4 && number(t[1], 2) && number(t[2], 2) && t[0].Separator == t[1].Separator) {
      d = {t[0].Value, t[1].Value, t[2].Value};
    } else if (number(t[0], 2) && number(t[1], 2) && t[2].Digits == 4 && t[0].Separator == t[1].Separator) {
      const char sep = t[0].Separator;
      // With '/' the month comes first when it can: "01/31/2020" is January 31 and "05/06/2020" is
      // May 6. "31/01/2020" falls through to day first.
      if (sep == '/' && t[0].Value <= 12)
        d = {t[2].Value, t[0].Value, t[1].Value};
      else if (sep == '/' || sep == '.' || sep == '-')
        d = {t[2].Value, t[1].Value, t[0].Value};
      else
        return std::nullopt;
    } else {
      return std::nullopt;
    }
  } else if (number(t[0], 2) && !t[1].IsNumber && t[2].IsNumber && t[2].Digits == 4) {
    // An unknown word gives month 0, which IsValidDate rejects at the check below.
    d = {t[2].Value, MonthFromName(t[1].Word), t[0].Value};  // 31 Jan 2020
  } else if (!t[0].IsNumber && number(t[1], 2) && t[2].IsNumber && t[2].Digits == 4) {
    d = {t[2].Value, MonthFromName(t[0].Word), t[1].Value};  // Jan 31, 2020
  } else {
    return std::nullopt;
  }
  if (!IsValidDate(d.Year, d.Month, d.Day)) return std::nullopt;
  return d;
}

// "hh:mm", "hh:mm:ss", optionally followed by AM or PM.
bool ParseTime(std::string_view text, TDateTime& d) {
  text = TrimText(text);
  int pm = -1;
  if (text.size() >= 2) {
    const std::string_view tail = text.substr(text.size() - 2);
    const char a = AsciiLower(tail[0]);
    if ((a == 'a' || a == 'p') && AsciiLower(tail[1]) == 'm') {
      // pm is -1 without a suffix, 0 for AM and 1 for PM. The hour rule below uses it.
      pm = a == 'p';
      text = TrimText(text.substr(0, text.size() - 2));
    }
  }
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  // Up to three parts of one or two digits each, separated by ':'. A lone "12" ends with count 1
  // and is rejected.
  while (count < 3) {
    int digits = 0, value = 0;
    while (i < text.size() && IsAsciiDigit(text[i]) && digits < 2) {
      value = value * 10 + (text[i++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    parts[count++] = value;
    if (i == text.size()) break;
    if (text[i++] != ':') return false;
  }
  if (i != text.size() || count < 2) return false;
  int hour = parts[0];
  if (pm >= 0) {
    if (hour < 1 || hour > 12) return false;
    // Twelve-hour conversion: 12 AM gives 0, 12 PM gives 12, and 1 PM gives 13.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour > 23 || parts[1] > 59 || parts[2] > 59) return false;
  d.Hour = hour;
  d.Minute = parts[1];
  d.Second = parts[2];
  return true;
}

}  // namespace

std::optional<TDateTime> ParseDateText(std::string_view text) {
  text = TrimText(text);
  // Texts longer than 64 bytes are never dates, which keeps the tokenizing short.
  if (text.empty() || text.size() > 64) return std::nullopt;
  // The time, when present, follows the last blank or a 'T' and holds a ':'.
  std::string_view datePart = text, timePart;
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    // The split is the last blank or 'T' at or before the first colon. For example,
    // "2020-01-31T08:15" splits into date "2020-01-31" and time "08:15". A colon with neither
    // before it gives nothing.
    size_t split = text.find_last_of(" T", colon);
    if (split == std::string_view::npos) return std::nullopt;
    datePart = TrimText(text.substr(0, split));
    timePart = text.substr(split + 1);
  }
  std::vector<TToken> tokens;
  if (!Tokenize(datePart, tokens)) return std::nullopt;
  std::optional<TDateTime> date = DateFromTokens(tokens);
  // A time that does not parse rejects the whole text, even when the date part is valid.
  if (date && !timePart.empty() && !ParseTime(timePart, *date)) return std::nullopt;
  return date;
}

std::optional<TDateTime> ParseDateField(std::string_view text) {
  std::string_view digits = text;
  // A sign is allowed in the integer test, so "-20200131" counts as an integer, but its nine
  // characters fail the length check below.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  const bool integer = !digits.empty() && std::all_of(digits.begin(), digits.end(), IsAsciiDigit);
  if (!integer) return ParseDateText(text);
  // "20200131" gives 2020-01-31. An integer such as "123" or "30200131" gives nothing and is never
  // tried as date text.
  if (text.size() != 8 || !(text.starts_with("19") || text.starts_with("20"))) return std::nullopt;
  const auto value = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  TDateTime d{value(0, 4), value(4, 2), value(6, 2)};
  if (!IsValidDate(d.Year, d.Month, d.Day)) return std::nullopt;
  return d;
}

std::string FormatIsoDate(const TDateTime& d) {
  char text[32];
  // When the time is midnight, only the date is written. An explicit 00:00:00 therefore prints the
  // same as a bare date.
  if (d.IsMidnight())
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, d.Hour,
                  d.Minute, d.Second);
  return text;
}

}  // namespace brenvik
