// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

enum TCSVFormatError { csvNoError, csvNoCloseQuote, csvDelimiterExpected };

// Splits one source line into columns. The delimiter is the first of Delimiters met outside
// quotes on the line, unless one is remembered in Delimiter; values may be double-quoted (two
// quotes inside stand for one); blanks (spaces, not tabs) around values are dropped. A
// malformed line (unclosed quote, or a closing quote followed by something other than the
// delimiter) becomes one column holding the whole raw line.
class TCSVParser {
 public:
  explicit TCSVParser(int32_t maxColumns);

  std::u16string Delimiters = u",;|";
  char16_t Delimiter = 0;  // remembered delimiter; 0 = find one on each line
  char16_t QuoteChar = u'"';
  bool TrimColumns = true;

  // Parses `line`; returns the number of columns seen (columns beyond MaxColumns are parsed
  // but not recorded). An empty line has no columns.
  int32_t ParseLine(std::u16string_view line);
  // Forgets the last line; with `resetDelimiter` also the remembered delimiter.
  void Reset(bool resetDelimiter);

  int32_t MaxColumns() const noexcept { return maxColumns_; }
  int32_t ColumnCount() const noexcept { return static_cast<int32_t>(columns_.size()); }
  // The value of recorded column `index` (from 0); valid until the next ParseLine or Reset.
  std::u16string_view GetColumnValue(int32_t index) const;
  TCSVFormatError FormatError() const noexcept { return formatError_; }
  const std::u16string& DataString() const noexcept { return data_; }

 private:
  struct TColumn {
    size_t Position;
    size_t Length;
  };

  bool IsDelimiterCandidate(char16_t c) const noexcept;
  size_t SkipBlanks(size_t pos) const noexcept;
  void Record(size_t position, size_t length, int32_t& seen);

  int32_t maxColumns_;
  std::u16string data_;
  std::vector<TColumn> columns_;
  TCSVFormatError formatError_ = csvNoError;
};

}  // namespace brenvik
