// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/CountLineScanner.h"

#include <cstring>

namespace brenvik {

namespace {
bool IsFieldDelimiter(char c) noexcept {
  return c == ',' || c == '\t';
}
}  // namespace

bool FindLineDomain(std::string_view line, bool multiColumn, std::string_view& address,
                    std::string_view& domain) noexcept {
  const void* found = std::memchr(line.data(), '@', line.size());
  if (!found) return false;
  const size_t at = static_cast<size_t>(static_cast<const char*>(found) - line.data());
  size_t start = 0;
  size_t end = line.size();
  if (multiColumn) {
    // The loop walks back from the "@" to just after the nearest "," or TAB, or to the line's
    // start.
    start = at;
    while (start > 0 && !IsFieldDelimiter(line[start - 1])) --start;
    // For `x,"a@b",y`, at = 4 and start reaches the quote at 2, then moves to 3; the scan finds
    // the closing quote at 6, so the address is "a@b" and the domain is "b". Without a closing
    // quote, the field runs to the line's end.
    if (start < at && line[start] == '"') {
      ++start;
      for (size_t i = at + 1; i < line.size(); ++i) {
        if (line[i] != '"') continue;
        if (i + 1 < line.size() && line[i + 1] == '"') {
          ++i;  // a doubled quote belongs to the text
          continue;
        }
        end = i;
        break;
      }
    } else {
      end = at + 1;
      while (end < line.size() && !IsFieldDelimiter(line[end])) ++end;
    }
  }
  address = line.substr(start, end - start);
  // end is never below at + 1, so the domain length cannot wrap; "a@" yields an empty domain.
  domain = line.substr(at + 1, end - at - 1);
  return true;
}

}  // namespace brenvik
