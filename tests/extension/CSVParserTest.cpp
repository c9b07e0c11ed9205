// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/CSVParser.h"

#include <gtest/gtest.h>

#include "shared/KaruText.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

class CSVParserTest : public test::TTempDirTest {};

std::vector<std::string> Columns(TCSVParser& parser) {
  std::vector<std::string> columns;
  for (int32_t i = 0; i < parser.ColumnCount(); ++i) columns.push_back(Utf16ToUtf8(parser.GetColumnValue(i)));
  return columns;
}

TEST_F(CSVParserTest, LinesAsTheExtensionSplitsThem) {
  struct TCase {
    std::string Line;
    std::vector<std::string> Columns;
    TCSVFormatError Error = csvNoError;
  };
  const std::vector<TCase> cases = {
      {"", {}},
      {"a;b,c", {"a", "b,c"}},  // the first delimiter character on the line decides
      {"a|b;c|d", {"a", "b;c", "d"}},
      {"  user@x.test  ,1", {"user@x.test", "1"}},
      {"   ", {""}},
      {"a,b,", {"a", "b", ""}},
      {",a", {"", "a"}},
      {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
      {"\"  inner blanks  \"  ;x", {"  inner blanks  ", "x"}},
      {"\"quoted\"", {"quoted"}},
      {"\"a,b\"|c", {"a,b", "c"}},  // a delimiter inside quotes is text; the line's is "|"
      {"ab\"c,d", {"ab\"c", "d"}},  // quotes inside an unquoted value are ordinary
      {"a\tb\tc", {"a\tb\tc"}},     // tabs are no delimiter
      {"\ta ,b", {"\ta", "b"}},     // nor a blank to trim
      {"\"unclosed,x", {"\"unclosed,x"}, csvNoCloseQuote},
      {"  \"q\"x, y ", {"  \"q\"x, y "}, csvDelimiterExpected},
      {"\"a\";\"b\",c", {"\"a\";\"b\",c"}, csvDelimiterExpected},  // "," is not this line's delimiter
  };
  TCSVParser parser(500);
  for (const TCase& c : cases) {
    const int32_t seen = parser.ParseLine(Utf8ToUtf16(c.Line));
    EXPECT_EQ(seen, static_cast<int32_t>(c.Columns.size())) << c.Line;
    EXPECT_EQ(Columns(parser), c.Columns) << c.Line;
    EXPECT_EQ(parser.FormatError(), c.Error) << c.Line;
  }
}

TEST_F(CSVParserTest, RecordsAtMostMaxColumns) {
  std::string line;
  for (int i = 1; i <= 600; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
  TCSVParser parser(500);
  EXPECT_EQ(parser.ParseLine(Utf8ToUtf16(line)), 600);
  ASSERT_EQ(parser.ColumnCount(), 500);
  EXPECT_EQ(Utf16ToUtf8(parser.GetColumnValue(0)), "1");
  EXPECT_EQ(Utf16ToUtf8(parser.GetColumnValue(499)), "500");
  EXPECT_THROW(parser.GetColumnValue(500), std::out_of_range);
}

TEST_F(CSVParserTest, RememberedDelimiterAndReset) {
  TCSVParser parser(10);
  parser.Delimiter = u';';
  parser.ParseLine(u"a,b;c");
  EXPECT_EQ(Columns(parser), (std::vector<std::string>{"a,b", "c"}));
  parser.Reset(false);
  EXPECT_EQ(parser.ColumnCount(), 0);
  EXPECT_EQ(parser.Delimiter, u';');
  parser.Reset(true);
  parser.ParseLine(u"a,b;c");
  EXPECT_EQ(Columns(parser), (std::vector<std::string>{"a", "b;c"}));
  // Finding a delimiter on one line does not carry over to the next.
  parser.ParseLine(u"x;y,z");
  EXPECT_EQ(Columns(parser), (std::vector<std::string>{"x", "y,z"}));
}

}  // namespace
}  // namespace brenvik
