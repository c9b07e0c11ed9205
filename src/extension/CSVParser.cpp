// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/CSVParser.h"

#include <stdexcept>

namespace brenvik {

// maxColumns_ limits only the columns stored; ParseLine still counts every column it reads.
TCSVParser::TCSVParser(int32_t maxColumns) : maxColumns_(maxColumns) {
  columns_.reserve(16);
}

// Clears the stored columns, the working copy and the error, so views taken from GetColumnValue no
// longer point at valid text.
void TCSVParser::Reset(bool resetDelimiter) {
  columns_.clear();
  data_.clear();
  formatError_ = csvNoError;
  if (resetDelimiter) Delimiter = 0;
}

std::u16string_view TCSVParser::GetColumnValue(int32_t index) const {
  if (index < 0 || index >= ColumnCount()) throw std::out_of_range("Column index out of bounds");
  const TColumn& column = columns_[static_cast<size_t>(index)];
  // Position and Length index data_ as ParseLine left it, with quotes already removed: for the
  // line "a""b",c column 0 is the three characters a"b at position 0, and column 1 is c at
  // position 7.
  return std::u16string_view(data_).substr(column.Position, column.Length);
}

bool TCSVParser::IsDelimiterCandidate(char16_t c) const noexcept {
  return Delimiters.find(c) != std::u16string::npos;
}

size_t TCSVParser::SkipBlanks(size_t pos) const noexcept {
  while (pos < data_.size() && data_[pos] == u' ') ++pos;
  return pos;
}

// seen counts every column, but only the first maxColumns_ are stored, so ParseLine can return
// more than ColumnCount.
void TCSVParser::Record(size_t position, size_t length, int32_t& seen) {
  ++seen;
  if (ColumnCount() < maxColumns_) columns_.push_back({position, length});
}

int32_t TCSVParser::ParseLine(std::u16string_view line) {
  formatError_ = csvNoError;
  // The line is copied because quoted values are rewritten in place, and the recorded positions
  // refer to this copy.
  data_.assign(line);
  columns_.clear();
  if (data_.empty()) return 0;

  char16_t delimiter = Delimiter;  // found anew on every line unless one is remembered
  const size_t n = data_.size();
  size_t pos = 0;
  int32_t seen = 0;
  for (;;) {
    // Leading blanks are skipped before the quote test, so a value with blanks before its opening
    // quote is still read as quoted.
    if (TrimColumns) pos = SkipBlanks(pos);
    bool atDelimiter = false;
    if (pos < n && data_[pos] == QuoteChar) {
      // Quoted value: rewritten in place without its quotes, a doubled quote as one.
      size_t read = pos + 1;
      // write never passes read, because each doubled quote shrinks by one character, so the
      // rewrite in place never overwrites text not yet read.
      size_t write = pos;
      bool closed = false;
      while (read < n) {
        const char16_t c = data_[read];
        if (c == QuoteChar) {
          if (read + 1 < n && data_[read + 1] == QuoteChar) {
            data_[write++] = QuoteChar;
            read += 2;
            continue;
          }
          ++read;
          closed = true;
          break;
        }
        data_[write++] = c;
        ++read;
      }
      if (!closed) {
        formatError_ = csvNoCloseQuote;
        break;
      }
      const size_t start = pos;
      const size_t length = write - start;
      // Blanks after a closing quote are skipped even when TrimColumns is off.
      read = SkipBlanks(read);
      if (read < n) {
        const char16_t c = data_[read];
        if (!delimiter && IsDelimiterCandidate(c)) delimiter = c;
        if (c != delimiter) {
          formatError_ = csvDelimiterExpected;
          break;
        }
        atDelimiter = true;
      }
      Record(start, length, seen);
      pos = read;
    } else {
      const size_t start = pos;
      while (pos < n) {
        const char16_t c = data_[pos];
        // Until a delimiter is known, the first candidate met ends the value and fixes the
        // delimiter for the rest of the line: with a;b,c the ';' wins and b,c becomes one column.
        if (delimiter ? c == delimiter : IsDelimiterCandidate(c)) {
          delimiter = c;
          atDelimiter = true;
          break;
        }
        ++pos;
      }
      size_t end = pos;
      if (TrimColumns)
        while (end > start && data_[end - 1] == u' ') --end;
      Record(start, end - start, seen);
    }
    if (!atDelimiter) break;
    ++pos;  // past the delimiter
    if (pos >= n) {
      Record(n, 0, seen);  // a delimiter at the end of the line leaves one empty column
      break;
    }
  }

  // The rewrite in place may have changed data_, so the raw line is copied again for the single
  // fallback column.
  if (formatError_ != csvNoError) {
    data_.assign(line);
    columns_.clear();
    columns_.push_back({0, data_.size()});
    return 1;
  }
  return seen;
}

}  // namespace brenvik
