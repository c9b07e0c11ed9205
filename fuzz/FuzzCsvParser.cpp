// SPDX-License-Identifier: GPL-3.0-or-later
// The extension's source-line parser on arbitrary UTF-16 lines: every recorded column lies
// inside the parsed data, and a malformed line becomes one column holding the whole line.
#include <string>

#include "FuzzSupport.h"
#include "extension/CSVParser.h"

using namespace brenvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput in{data, size};
  const uint8_t flags = in.Take();
  TCSVParser parser(1 + in.Take() % 50);
  parser.TrimColumns = flags & 1;
  if (flags & 2) parser.Delimiter = u'\t';
  if (flags & 4) parser.QuoteChar = u'\'';
  std::u16string line;
  for (size_t i = 0; i + 1 < in.Size; i += 2) line += static_cast<char16_t>(in.Data[i] | in.Data[i + 1] << 8);
  // Two lines in a row, so a remembered delimiter is used too.
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t seen = parser.ParseLine(line);
    if (seen < parser.ColumnCount() || parser.ColumnCount() > parser.MaxColumns()) fuzz::Fail();
    if (line.empty() != (seen == 0)) fuzz::Fail();
    for (int32_t c = 0; c < parser.ColumnCount(); ++c) {
      const std::u16string_view value = parser.GetColumnValue(c);
      if (value.size() > line.size()) fuzz::Fail();
    }
    if (parser.FormatError() != csvNoError && (parser.ColumnCount() != 1 || parser.GetColumnValue(0) != line))
      fuzz::Fail();
  }
  return 0;
}
