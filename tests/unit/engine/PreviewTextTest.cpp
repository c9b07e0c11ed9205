// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/PreviewText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/io/PageDecoder.h"
#include "engine/text/NoCaseFinder.h"

namespace brenvik {
namespace {

std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  for (const std::string_view field : SplitLineFields(line)) fields.emplace_back(field);
  return fields;
}

TEST(PreviewTextTest, FieldsSplitAtTabsAndCommasOutsideQuotes) {
  const struct {
    std::string_view line;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {""}},
      {"a@b.com", {"a@b.com"}},
      {"a,b\tc", {"a", "b", "c"}},
      {"a,,", {"a", "", ""}},
      // A quoted name with a comma, then the address: two fields, the quotes kept.
      {"\"Smith, John\",john@example.com", {"\"Smith, John\"", "john@example.com"}},
      {"x\t\"a,b\"\t\"c\"", {"x", "\"a,b\"", "\"c\""}},
      // Doubled quotes do not close the field.
      {"\"say \"\"hi, there\"\"\",z", {"\"say \"\"hi, there\"\"\"", "z"}},
      // A closing quote not followed by a separator makes no quoted field.
      {"\"ab\"c,d", {"\"ab\"c", "d"}},
      {"\"open, never closed", {"\"open", " never closed"}},
      // Quotes count only at the start of a field.
      {"a\"b,c\"", {"a\"b", "c\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;
}

TEST(PreviewTextTest, EmailAndDomainOfARow) {
  const struct {
    std::string_view row;
    std::optional<std::string_view> email;
    std::optional<std::string_view> domain;
  } cases[] = {
      {"no address here", std::nullopt, std::nullopt},
      {"joe@example.com", "joe@example.com", "example.com"},
      // The address is the second of three comma-separated fields.
      {"Joe,joe@example.com,NY", "joe@example.com", "example.com"},
      // As the third field only the text after the first separator is taken: the second field.
      {"Joe,Smith,joe@example.com", "Smith", "example.com"},
      {"Joe\tjoe@example.com\tNY", "joe@example.com", "example.com"},
      {"Joe|joe@example.com|NY", "joe@example.com", "example.com"},
      // The first tab before the "@" wins over an earlier comma.
      {"a,b\tjoe@example.com,x", "joe@example.com", "example.com"},
      // Separators after the "@" only cut.
      {"joe@example.com,Joe\tx|y", "joe@example.com", "example.com"},
      {"joe@example.com|Joe", "joe@example.com", "example.com"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmailOfRow(c.row), c.email) << c.row;
    EXPECT_EQ(DomainOfRow(c.row), c.domain) << c.row;
  }
}

TEST(PreviewTextTest, FinderFoldsAsciiLettersOnly) {
  const TNoCaseFinder finder("ABC");
  EXPECT_TRUE(finder.In("xxabcxx"));
  EXPECT_TRUE(finder.In("aBc"));
  EXPECT_TRUE(finder.In("ab abc"));
  EXPECT_FALSE(finder.In("ab"));
  EXPECT_FALSE(finder.In("a b c"));
  // Bytes of 128 and more compare exactly: "Ä" (C3 84) is not "ä" (C3 A4).
  EXPECT_TRUE(TNoCaseFinder("\xC3\x84x").In("\xC3\x84X"));
  EXPECT_FALSE(TNoCaseFinder("\xC3\x84").In("\xC3\xA4"));
  EXPECT_TRUE(TNoCaseFinder("").In(""));
  // Every place in texts longer and shorter than a 16-byte step, and many false candidates.
  for (size_t length = 3; length <= 40; ++length) {
    for (size_t at = 0; at + 3 <= length; ++at) {
      std::string text(length, 'a');
      text.replace(at, 3, "aBc");
      EXPECT_TRUE(finder.In(text)) << text;
      text[at + 2] = 'd';
      EXPECT_FALSE(finder.In(text)) << text;
    }
  }
}

TEST(PreviewTextTest, PageDecoderDecidesByTheLinesItMeets) {
  // Without a mark: 7-bit lines leave it open, UTF-8 proves UTF-8, an invalid line disproves it.
  TPageDecoder decoder;
  EXPECT_EQ(decoder.Decode("plain"), "plain");
  EXPECT_EQ(decoder.State(), TPageEncoding::pencUndecided);
  EXPECT_EQ(EncodingPanelText(TTextEncoding::encAnsi, decoder.State()), "");
  EXPECT_EQ(decoder.Decode("M\xC3\xBCller"), "M\xC3\xBCller");
  EXPECT_EQ(decoder.State(), TPageEncoding::pencUtf8);
  EXPECT_EQ(EncodingPanelText(TTextEncoding::encAnsi, decoder.State()), "UTF8");
  // 0xFC alone is "ü" in Windows-1252; 0x80 is the euro sign.
  EXPECT_EQ(decoder.Decode("M\xFCller \x80"), "M\xC3\xBCller \xE2\x82\xAC");
  EXPECT_EQ(decoder.State(), TPageEncoding::pencNotUtf8);
  EXPECT_EQ(EncodingPanelText(TTextEncoding::encAnsi, decoder.State()), "NOT UTF8");
  // Once disproved, even valid UTF-8 is taken byte by byte.
  EXPECT_EQ(decoder.Decode("\xC3\xBC"), "\xC3\x83\xC2\xBC");
  decoder.Reset();
  EXPECT_EQ(decoder.State(), TPageEncoding::pencUndecided);
  EXPECT_EQ(decoder.Decode("\xFC"), "\xC3\xBC");
  EXPECT_EQ(decoder.State(), TPageEncoding::pencNotUtf8);

  // With a mark every line is UTF-8 unless it fails; the panel names the mark.
  TPageDecoder marked(true);
  EXPECT_EQ(marked.Decode("\xC3\xBC"), "\xC3\xBC");
  EXPECT_EQ(marked.Decode("\xFC"), "\xC3\xBC");
  EXPECT_EQ(marked.Decode("\xC3\xBC"), "\xC3\xBC");
  EXPECT_EQ(EncodingPanelText(TTextEncoding::encUtf8Bom, TPageEncoding::pencUndecided), "UTF8-BOM");
  EXPECT_EQ(EncodingPanelText(TTextEncoding::encUtf16LE, TPageEncoding::pencNotUtf8), "UTF16-BOM-LE");
  EXPECT_EQ(EncodingPanelText(TTextEncoding::encUtf16BE, TPageEncoding::pencUtf8), "UTF16-BOM-BE");
}

TEST(PreviewTextTest, Cp1252FormOfAText) {
  EXPECT_EQ(Utf8ToCp1252("plain"), "plain");
  EXPECT_EQ(Utf8ToCp1252("M\xC3\xBCller \xE2\x82\xAC"), "M\xFCller \x80");
  // Undefined positions stand for the C1 control of the same value.
  EXPECT_EQ(Utf8ToCp1252("\xC2\x81"), "\x81");
  // Cyrillic has no Windows-1252 form; bytes that are not UTF-8 have none either.
  EXPECT_EQ(Utf8ToCp1252("\xD0\x96"), std::nullopt);
  EXPECT_EQ(Utf8ToCp1252("\xFC"), std::nullopt);
}

}  // namespace
}  // namespace brenvik
