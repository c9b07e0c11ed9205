// SPDX-License-Identifier: GPL-3.0-or-later
// The line transforms of Misc. Utilities one by one: special characters and macros, field
// rules, the extractors, the replacers and the line-break converter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning/LineBreakConverter.h"
#include "cleaning/LineReplacer.h"
#include "cleaning/MiscExtractors.h"
#include "cleaning/MiscFields.h"
#include "cleaning/MiscSettings.h"
#include "cleaning/ReplaceMacros.h"
#include "engine/runtime/Random.h"
#include "engine/text/Regex.h"

namespace brenvik {
namespace {

TEST(MiscTextTest, SpecialCharactersExpand) {
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"^t", "\t"},   {"a^pb", "a\r\nb"}, {"^r^n", "\r\n"}, {"^^", "^"},
      {"^x^,", "x,"}, {"end^", "end"},    {"", ""},
  };
  // "^t" gives a tab and "^p" CRLF, "^^" a caret, a caret before any other character gives that
  // character, and a trailing lone caret is dropped.
  for (const auto& c : cases) EXPECT_EQ(ExpandSpecialCharacters(c.Text), c.Expected) << c.Text;
}

TEST(MiscTextTest, MacrosAreCutAndRenderedPerLine) {
  // The fixed seed makes the 400 draws repeatable; the seed is cleared at the end of the test.
  SetFixedRandomSeed(11);
  ReseedRandom();
  TReplaceMacros macros;
  // Cut removes the macro from the text and keeps its position, so Text() holds only the literal
  // part.
  macros.Cut("{%RND(10)%}-");
  EXPECT_EQ(macros.Text(), "-");
  std::vector<int> seen(10, 0);
  for (int i = 0; i < 400; ++i) {
    const std::string text = macros.Render();
    ASSERT_EQ(text.size(), 2u) << text;
    ASSERT_EQ(text[1], '-');
    // RND(10) renders one digit from 0 to 9.
    ASSERT_TRUE(text[0] >= '0' && text[0] <= '9') << text;
    ++seen[text[0] - '0'];
  }
  // Drawn anew for every line: every digit turns up.
  for (int count : seen) EXPECT_GT(count, 0);

  // Other sequences are cut and insert nothing; a bad or zero range inserts nothing; an
  // unclosed "{%" stays; positions hold with several macros.
  macros.Cut("a{%X%}b{%RND(0)%}c{%RND(x)%}d{%RND(1)%}e{%RND(1)%}{%open");
  EXPECT_EQ(macros.Text(), "abcde{%open");
  // Each RND(1) renders "0" at its cut position; the zero range, the bad argument and the unknown
  // macro render nothing.
  EXPECT_EQ(macros.Render(), "abcd0e0{%open");
  macros.Cut("{%RND()%}");
  const std::string big = macros.Render();
  EXPECT_FALSE(big.empty());
  // An empty range still renders a number, at most 2147483646.
  EXPECT_LE(std::stoll(big), 2147483646LL);
  // Clearing the fixed seed keeps later tests from inheriting it.
  SetFixedRandomSeed(std::nullopt);
}

TEST(MiscFieldsTest, FieldEndsAndCounts) {
  // The result is the index of the delimiter that ends the field.
  EXPECT_EQ(ExtractFieldEnd("a,b", 0), 1u);
  EXPECT_EQ(ExtractFieldEnd("\"x,y\",z", 0), 5u);      // the quoted comma stays inside
  EXPECT_EQ(ExtractFieldEnd("\"x\"\",y\",z", 0), 7u);  // a doubled quote does not close
  // The quote closes after x, but the field runs on to the comma at index 4.
  EXPECT_EQ(ExtractFieldEnd("\"x\"y,z", 0), 4u);       // no closing quote before a delimiter
  EXPECT_EQ(ModifyFieldEnd("\"x\"y,z", 0), 4u);
  // Without a closing quote the field runs to the line end, length 4.
  EXPECT_EQ(ModifyFieldEnd("\"x,y", 0), 4u);  // unclosed: to the line end
  EXPECT_EQ(CountFilledFields("a,,b"), 2);
  EXPECT_EQ(CountFilledFields("a,b,c"), 3);
  // Only "a" and "b" count as filled here.
  EXPECT_EQ(CountFilledFields("\ta\t\r,b"), 2);
  size_t start = 0, end = 0;
  ASSERT_TRUE(FindAddressField("Name,jo@example.com\tx", start, end));
  EXPECT_EQ(start, 5u);
  // "Name," is 5 bytes and the 14-byte address ends at 19, one past its last byte, where the tab
  // is.
  EXPECT_EQ(end, 19u);
  EXPECT_FALSE(FindAddressField("no address", start, end));
}

TEST(MiscExtractorsTest, UserNamesAndDomains) {
  const struct {
    bool Domain, MultiColumn;
    const char* Line;
    const char* Expected;
  } cases[] = {
      {false, false, "John.Smith@example.com", "John.Smith"},
      {false, true, "Name,jo@example.com,x", "jo"},
      {false, false, "Name,jo@example.com,x", "Name,jo"},
      {false, false, "@example.com", ""},
      {false, false, "no address", ""},
      {true, false, "jo@example.com", "example.com"},
      {true, false, "jo@", ""},
      {true, true, "Name,jo@example.com\tx", "example.com"},
      {true, false, "Name,jo@example.com\tx", "example.com\tx"},
  };
  // In multi-column mode the user name and domain come from the address field alone; otherwise the
  // user name is everything before '@' and the domain everything after it.
  for (const auto& c : cases)
    EXPECT_EQ(TAddressPartExtractor(c.Domain, c.MultiColumn).Extract(c.Line), c.Expected) << c.Line;
}

// Fields are numbered from 0 and written in the order listed, joined by the line's own delimiter.
TEST(MiscExtractorsTest, FieldsInListOrder) {
  const struct {
    std::vector<int> Fields;
    bool All;
    const char* Line;
    const char* Expected;  // null: nothing written
  } cases[] = {
      {{2, 0}, false, "a,b,c", "c,a"},
      {{3}, false, "a,b,c", nullptr},
      {{0, 3}, false, "a,b,c", "a,"},
      {{1, 0}, false, "a\tb,c", "b\ta"},  // the first delimiter of the line is used
      {{1}, false, "\"x,\"\"y\"\",z\",b", "b"},
      {{0}, false, "\"x,\"\"y\"\",z\",b", "\"x,\"\"y\"\",z\""},
      {{0, 1, 2, 3}, true, "a,b", "a,b"},  // "*": missing fields left out
      {{1}, false, "single", nullptr},
  };
  // The output string is reused, so each case checks a result its extractor has just written.
  std::string out;
  for (const auto& c : cases) {
    TFieldExtractor extractor(c.Fields, c.All);
    const bool written = extractor.Extract(c.Line, out);
    EXPECT_EQ(written, c.Expected != nullptr) << c.Line;
    if (c.Expected) {
      EXPECT_EQ(out, c.Expected) << c.Line;
    }
  }
}

TEST(MiscExtractorsTest, HashLinesByFormat) {
  // Digests of the published algorithms, computed with coreutils' md5sum, sha1sum and sha256sum.
  const std::string md5 = "b28d5fe8da784e36235a487c03a47353";           // "abc@example.com"
  const std::string sha1 = "88beb6651a6b9628ea650d119b1202d9ddc748ff";  // "jo@example.com"
  const std::string salted =
      "61fbd85725b7554fac750b44cd8cbf815d9b638435e1e03cc9f306804d25a4ac";  // "pepper!" "abc@example.com"
  std::string out;
  {
    THashExtractor hash(hashMD5, "", false, hfHash, false);
    ASSERT_TRUE(hash.Extract("abc@example.com", out));
    EXPECT_EQ(out, md5);
    // A line with no address writes nothing and returns false.
    EXPECT_FALSE(hash.Extract("no address here", out));
  }
  {
    THashExtractor hash(hashMD5, "", true, hfHash, false);
    ASSERT_TRUE(hash.Extract("abc@example.com", out));
    EXPECT_EQ(out, "0x" + md5);
    // 32 hex digits plus "0x" make 34.
    EXPECT_EQ(out.size(), 34u);
  }
  {
    THashExtractor hash(hashSHA256, "pepper!", false, hfHash, false);
    ASSERT_TRUE(hash.Extract("abc@example.com", out));
    EXPECT_EQ(out, salted);
  }
  {
    // Only the first 64 bytes of a salt count.
    THashExtractor longSalt(hashSHA256, "pepper!" + std::string(57, 's') + "ignored", false, hfHash, false);
    // "pepper!" is 7 bytes, so 7 + 57 = 64 bytes, the full length that counts.
    THashExtractor cutSalt(hashSHA256, "pepper!" + std::string(57, 's'), false, hfHash, false);
    std::string other;
    ASSERT_TRUE(longSalt.Extract("abc@example.com", out));
    ASSERT_TRUE(cutSalt.Extract("abc@example.com", other));
    EXPECT_EQ(out, other);
    // The long salt still differs from the plain "pepper!" result, so the bytes after the first 7
    // do take part.
    EXPECT_NE(out, salted);
  }
  const std::string line = "Jo,jo@example.com,London";
  const struct {
    int Format;
    std::string Expected;
  } formats[] = {
      {hfHash, sha1},
      {hfEmailHash, "jo@example.com," + sha1},
      {hfSourceLineHash, line + "," + sha1},
      {hfHashEmail, sha1 + ",jo@example.com"},
      {hfHashSourceLine, sha1 + "," + line},
      {hfHashSourceWithoutEmail, sha1 + ",London"},
  };
  for (const auto& f : formats) {
    // The hash covers only the address found in the line, while the format decides what is joined
    // to it with a comma, or, in the last case, the line with the address field removed.
    THashExtractor hash(hashSHA1, "", false, f.Format, true);
    ASSERT_TRUE(hash.Extract(line, out));
    EXPECT_EQ(out, f.Expected) << f.Format;
  }
  THashExtractor sha512(hashSHA512, "", false, hfHash, false);
  ASSERT_TRUE(sha512.Extract("jo@example.com", out));
  EXPECT_EQ(out.substr(0, 16), "252a26dc7c832030");
  // 128 hex digits are the 64 bytes of a SHA-512 digest.
  EXPECT_EQ(out.size(), 128u);
}

TEST(MiscReplacerTest, SegmentsOfTheBlockPath) {
  const auto pattern = TRegex::Compile("[0-9]+", 0);
  // The list is numbered from 1: in "a,b,c,d" fields 1 and 3 are "a" and "c".
  const TFieldFlags fields13 = ParseFieldList("1,3");
  const struct {
    int Mode;
    bool MultiColumn;
    const TFieldFlags* Fields;
    const char* Search;
    const char* Line;
    const char* Expected;
  } cases[] = {
      {miscAddPrefix, false, nullptr, "", "a@x.com",
       "R"
       "a@x.com"},
      {miscAddExtension, false, nullptr, "", "a@x.com", "a@x.comR"},
      {miscReplaceText, false, nullptr, "\t", "a\tb\tc", "aRbRc"},
      {miscReplaceText, false, nullptr, "aa", "aaa", "Ra"},
      {miscReplaceText, false, nullptr, "", "abc", "abc"},
      {miscReplaceBlanks, false, nullptr, "", "abc", "abc"},
      {miscReplaceRegex, false, nullptr, "", "a1b22c", "aRbRc"},
      // Multi column: the address field only; a line without one is copied, or replaced in mode 3.
      {miscAddPrefix, true, nullptr, "", "n,a@x.com,z", "n,Ra@x.com,z"},
      {miscAddExtension, true, nullptr, "", "n\ta@x.com\tz", "n\ta@x.comR\tz"},
      {miscAddPrefix, true, nullptr, "", "no address", "no address"},
      {miscReplaceBlanks, true, nullptr, "", "no address", "R"},
      {miscReplaceRegex, true, nullptr, "", "1,a1@x.com,2", "1,aR@x.com,2"},
      // Listed fields: field 1 and 3, quoted fields kept whole, the rest copied.
      {miscAddPrefix, false, &fields13, "", "a,b,c,d", "Ra,b,Rc,d"},
      {miscAddPrefix, false, &fields13, "", "\"a,b\",c,d", "R\"a,b\",c,Rd"},
      {miscReplaceBlanks, false, &fields13, "", ",b,,d", "R,b,R,d"},
  };
  std::string out;
  for (const auto& c : cases) {
    // The editor takes the mode, the search text and a pattern that may be null.
    TSegmentEditor editor(c.Mode, c.Search, pattern.get());
    // The replacement text "R" is passed to each call, not to the editor.
    TLineReplacer(editor, c.MultiColumn, c.Fields).Replace(c.Line, "R", out);
    EXPECT_EQ(out, c.Expected) << c.Mode << " " << c.Line;
  }
  // A pattern that did not compile changes nothing.
  TSegmentEditor broken(miscReplaceRegex, "", nullptr);
  TLineReplacer(broken, false, nullptr).Replace("a1b", "R", out);
  EXPECT_EQ(out, "a1b");
  // Empty matches move on by one byte.
  const auto empty = TRegex::Compile("x*", 0);
  TSegmentEditor emptyMatches(miscReplaceRegex, "", empty.get());
  TLineReplacer(emptyMatches, false, nullptr).Replace("ab", "-", out);
  // The empty match before each byte and at the end each gets a '-', giving "-a-b-".
  EXPECT_EQ(out, "-a-b-");
}

// Unlike the block path, blanks mode leaves a multi-column line without an address unchanged, and
// regex mode edits from the address field to the line end.
TEST(MiscReplacerTest, TransformOfTheSortPath) {
  const auto pattern = TRegex::Compile("[0-9]", 0);
  const struct {
    int Mode;
    bool MultiColumn;
    const char* Line;
    const char* Expected;
  } cases[] = {
      {miscAddPrefix, false, "plain", "Rplain"},
      {miscReplaceBlanks, false, "", "R"},
      {miscReplaceBlanks, false, "x", "x"},
      {miscAddPrefix, true, "n,a@x.com,z", "n,Ra@x.com,z"},
      {miscAddExtension, true, "n,a@x.com", "n,a@x.comR"},
      {miscAddPrefix, true, "no address", "no address"},
      {miscReplaceBlanks, true, "no address", "no address"},
      // From the start of the address field to the line end.
      {miscReplaceRegex, true, "1,a1@x.com,2", "1,aR@x.com,R"},
  };
  std::string out;
  for (const auto& c : cases) {
    TSegmentEditor editor(c.Mode, "", pattern.get());
    TLineTransformer(editor, c.MultiColumn).Transform(c.Line, "R", out);
    EXPECT_EQ(out, c.Expected) << c.Mode << " " << c.Line;
  }
}

// Feeds `text` to a converter in pieces of `step` bytes.
std::string Convert(const std::string& text, const char* lineEnd, size_t step, size_t maxLength = 2048) {
  // maxLength is the longest line the converter keeps; longer ones are dropped.
  TLineBreakConverter converter(lineEnd, maxLength);
  std::string out;
  const auto sink = [&](const char* data, size_t length) { out.append(data, length); };
  std::string copy = text;
  // Steps of 1 to 3 bytes split CRLF pairs and line ends across separate Feed calls.
  for (size_t pos = 0; pos < copy.size(); pos += step)
    converter.Feed(copy.data() + pos, std::min(step, copy.size() - pos), sink);
  // Finish writes any unfinished last line, adding the chosen line end to it.
  converter.Finish(sink);
  return out;
}

// CRLF counts as one line end, but LF followed by CR counts as two; an empty input stays empty.
TEST(LineBreakConverterTest, EveryLineEndBecomesTheChosenOne) {
  const struct {
    std::string Text;
    const char* LineEnd;
    std::string Expected;
  } cases[] = {
      {"a\nb\rc", "\r\n", "a\r\nb\r\nc\r\n"},
      {"a\r\nb\n\nc\r\r", "\r", "a\rb\r\rc\r\r"},
      {"a\r\n\r\nb", "\n", "a\n\nb\n"},
      {"a\n\rb\n", "\r\n", "a\r\n\r\nb\r\n"},  // LF CR: two line ends
      {"", "\r\n", ""},
      {"\n", "\r", "\r"},
  };
  for (const auto& c : cases)
    for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{100}})
      EXPECT_EQ(Convert(c.Text, c.LineEnd, step), c.Expected) << c.Text << " step " << step;
}

// With a limit of 4 the 6-byte line is dropped, while "abc" and the unterminated "ab" are kept and
// given the chosen line end.
TEST(LineBreakConverterTest, OverlongLinesAreDroppedAlsoAcrossBlocks) {
  for (size_t step : {size_t{1}, size_t{4}, size_t{100}})
    EXPECT_EQ(Convert("abc\r\nabcdef\nab", "\n", step, 4), "abc\nab\n") << step;
}

}  // namespace
}  // namespace brenvik
