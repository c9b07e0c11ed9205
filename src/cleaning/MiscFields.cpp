// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/MiscFields.h"

namespace brenvik {

namespace {

// Returns line.size() when no TAB or "," follows from.
size_t NextDelimiter(std::string_view line, size_t from) noexcept {
  while (from < line.size() && !IsMiscDelimiter(line[from])) ++from;
  return from;
}

}  // namespace

bool FindAddressField(std::string_view line, size_t& start, size_t& end) noexcept {
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return false;
  start = at;
  while (start > 0 && !IsMiscDelimiter(line[start - 1])) --start;
  end = NextDelimiter(line, at);
  return true;
}

size_t ExtractFieldEnd(std::string_view line, size_t start) noexcept {
  if (start < line.size() && line[start] == '"') {
    for (size_t i = start + 1; i < line.size(); ++i) {
      if (line[i] != '"') continue;
      if (i + 1 < line.size() && line[i + 1] == '"') {
        ++i;  // a doubled quote belongs to the text
        continue;
      }
      // A quote followed by another byte does not close the field; with no closing quote the field
      // ends at the first delimiter even inside the quotes, e.g. "a,b (opening quote only) ends at
      // 2.
      if (i + 1 == line.size() || IsMiscDelimiter(line[i + 1])) return i + 1;
    }
  }
  return NextDelimiter(line, start);
}

size_t ModifyFieldEnd(std::string_view line, size_t start) noexcept {
  if (start < line.size() && line[start] == '"') {
    for (size_t i = start + 1; i < line.size(); ++i) {
      if (line[i] != '"') continue;
      if (i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
        continue;
      }
      return NextDelimiter(line, i + 1);
    }
    // An unclosed quoted field runs to the line end here, unlike in ExtractFieldEnd.
    return line.size();
  }
  return NextDelimiter(line, start);
}

int CountFilledFields(std::string_view line) noexcept {
  int count = 0;
  bool fieldStart = true;
  for (const char c : line) {
    // E.g. ",a,,b\r" counts 2; a field starting with a space counts.
    if (fieldStart && c != ',' && c != '\t' && c != '\r') ++count;
    fieldStart = IsMiscDelimiter(c);
  }
  return count;
}

}  // namespace brenvik
