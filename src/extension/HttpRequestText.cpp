// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/HttpRequestText.h"

#include <algorithm>
#include <cctype>

#include "extension/AsciiLower.h"

namespace brenvik {

namespace {

constexpr std::string_view kPlaceholderOpen = "{%COLUMN";
constexpr std::string_view kPlaceholderClose = "%}";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each byte becomes '%' and two upper-case hex digits, high nibble first: byte 0xE9 gives %E9.
void AppendPercent(std::string& out, unsigned char byte) {
  out += '%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// A strict decimal column number: digits only, no sign or blanks.
bool ParseColumnNumber(std::string_view text, size_t& number) {
  // At most nine digits are accepted, so the number cannot overflow size_t.
  if (text.empty() || text.size() > 9) return false;
  number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

bool NeedsQueryEscape(unsigned char c) {
  // The blank, control characters and every byte of a multi-byte UTF-8 character are escaped.
  if (c <= 32 || c >= 128) return true;
  return std::string_view("*<>#%\"{}|\\^[]`").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsFormSafe(unsigned char c) {
  // isalnum receives the unsigned value, which it requires for bytes above 127.
  return std::isalnum(c) != 0 || c == '*' || c == '-' || c == '.' || c == '_';
}

// Bytes up to 32 include CR and LF, so empty lines at both ends are removed along with the blanks.
std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// The key of a header line: the text up to and including ": " when that occurs after the first
// character, lower-cased; empty when there is none.
std::string HeaderKey(std::string_view line) {
  // The search starts at index 1, so a line beginning with ": " has no key; the key keeps ": ", so
  // "Accept: " and "Accept-Language: " differ. Example: "Content-Type: text/plain" gives
  // "content-type: ".
  const size_t colon = line.find(": ", 1);
  if (colon == std::string_view::npos) return {};
  return AsciiLower(line.substr(0, colon + 2));
}

}  // namespace

// Scanning goes on after each placeholder, so a column value that itself contains {%COLUMN1%} is
// not substituted again. Example: "id={%COLUMN2%}&x" with columns a, b gives "id=b&x";
// "{%COLUMN0%}" gives nothing.
std::string SubstituteColumns(std::string_view text, const TColumnValues& columns) {
  std::string result;
  result.reserve(text.size());
  for (;;) {
    const size_t open = text.find(kPlaceholderOpen);
    if (open == std::string_view::npos) break;
    result.append(text.substr(0, open));
    const size_t numberStart = open + kPlaceholderOpen.size();
    const size_t close = text.find(kPlaceholderClose, numberStart);
    // With no closing mark, the rest of the text, from the opening mark on, is kept verbatim.
    if (close == std::string_view::npos) {
      result.append(text.substr(open));
      return result;
    }
    size_t number = 0;
    if (ParseColumnNumber(text.substr(numberStart, close - numberStart), number) && number >= 1 &&
        number <= columns.size())
      result += columns[number - 1];
    text.remove_prefix(close + kPlaceholderClose.size());
  }
  result.append(text);
  return result;
}

std::string EncodeQueryText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsQueryEscape(c))
      AppendPercent(out, c);
    else
      out += ch;
  }
  return out;
}

std::string FormEncode(std::string_view text) {
  // The text is UTF-8 already, so every character is representable: the "&#n;" form for
  // characters an 8-bit encoder cannot map never arises.
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ')
      out += '+';
    else if (IsFormSafe(c))
      out += ch;
    else
      AppendPercent(out, c);
  }
  return out;
}

// Only the text after the first '=' is substituted; the name is copied as typed.
std::vector<std::string> SubstituteParamValues(const TLineList& params, const TColumnValues& columns) {
  std::vector<std::string> lines;
  lines.reserve(params.size());
  for (const std::string& line : params) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      lines.push_back(line);
    else
      lines.push_back(line.substr(0, equals + 1) +
                      SubstituteColumns(std::string_view(line).substr(equals + 1), columns));
  }
  return lines;
}

std::string JoinParamLines(const std::vector<std::string>& lines) {
  // Joined as list text first and trimmed as a whole, so empty lines at the ends vanish.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const std::string_view trimmed = TrimControls(text);
  std::string joined;
  joined.reserve(trimmed.size());
  // Example: the lines a=1, empty, b=2, empty join to "a=1\r\n\r\nb=2\r\n\r\n", trim to
  // "a=1\r\n\r\nb=2" and give "a=1&&b=2"; a lone CR or LF stays as it is.
  for (size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') {
      joined += '&';
      ++i;
    } else {
      joined += trimmed[i];
    }
  }
  return joined;
}

std::string BuildGetURL(const std::string& requestURL, const TLineList& params,
                        const TColumnValues& columns) {
  std::vector<std::string> lines = SubstituteParamValues(params, columns);
  // Lines are encoded after substitution, so column values are escaped along with the rest of the
  // line.
  for (std::string& line : lines) line = EncodeQueryText(line);
  const std::string query = JoinParamLines(lines);
  if (query.empty()) return requestURL;
  if (!requestURL.empty() && requestURL.back() == '?') return requestURL + query;
  if (requestURL.find('?') != std::string::npos) return requestURL + '&' + query;
  return requestURL + '?' + query;
}

std::string BuildFormBody(const TLineList& params, const TColumnValues& columns) {
  std::vector<std::string> lines;
  lines.reserve(params.size());
  for (const std::string& line : params) {
    const size_t equals = line.find('=');
    // A line without '=' is encoded whole, with no columns substituted.
    if (equals == std::string::npos) {
      lines.push_back(FormEncode(line));
      continue;
    }
    const std::string_view view = line;
    // Name and value are encoded apart, so the separating '=' stays while an '=' inside the value
    // becomes %3D.
    lines.push_back(FormEncode(view.substr(0, equals)) + '=' +
                    FormEncode(SubstituteColumns(view.substr(equals + 1), columns)));
  }
  return JoinParamLines(lines);
}

std::vector<std::string> MergeHeaderLines(std::vector<std::string> prepared,
                                          const std::vector<std::string>& custom) {
  std::vector<std::string> keys;
  keys.reserve(prepared.size());
  // keys stays parallel only to the prepared lines; appended custom lines get no entry, so two
  // custom lines with the same new key are both appended, and a match replaces only the first
  // prepared line with that key.
  for (const std::string& line : prepared) keys.push_back(HeaderKey(line));
  for (const std::string& line : custom) {
    const std::string key = HeaderKey(line);
    if (key.empty()) continue;  // "Name:value" is not a header line the client sends
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end())
      prepared[static_cast<size_t>(it - keys.begin())] = line;
    else
      prepared.push_back(line);
  }
  return prepared;
}

}  // namespace brenvik
