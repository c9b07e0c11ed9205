// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace brenvik {

inline bool IsMiscDelimiter(char c) noexcept {
  return c == ',' || c == '\t';
}

// The field holding the first "@" of `line`, bounded by "," or TAB: [start, end). False when
// the line has no "@".
bool FindAddressField(std::string_view line, size_t& start, size_t& end) noexcept;

// End of the field that begins at `start`, for taking fields out of a line: a field beginning
// with '"' runs to its closing quote when that quote is followed by the line end, TAB or ","
// (a doubled quote does not close it; the quotes stay in the field); without such a quote, and
// for any other field, it ends at the next TAB or ",".
size_t ExtractFieldEnd(std::string_view line, size_t start) noexcept;

// End of the field that begins at `start`, for changing fields in place: a field beginning with
// '"' ends at the first TAB or "," after its closing quote (a doubled quote does not close it)
// and runs to the line end when it has none; any other field ends at the next TAB or ",".
size_t ModifyFieldEnd(std::string_view line, size_t start) noexcept;

// The fields of a line that count for "Extract lines with N or more fields": every byte other
// than TAB, "," and CR at the line start or after a TAB or "," starts one (empty fields do not
// count).
int CountFilledFields(std::string_view line) noexcept;

}  // namespace brenvik
