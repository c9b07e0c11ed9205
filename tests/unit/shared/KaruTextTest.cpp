// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/KaruText.h"

#include <gtest/gtest.h>

#include "support/TestDir.h"

namespace brenvik {
namespace {

class KaruTextTest : public test::TTempDirTest {};

TEST_F(KaruTextTest, Utf16AndUtf8RoundTrip) {
  const std::u16string text = u"plain \u00e9\u4e2d \U0001F600 end";
  EXPECT_EQ(Utf16ToUtf8(text), "plain \xc3\xa9\xe4\xb8\xad \xf0\x9f\x98\x80 end");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST_F(KaruTextTest, BrokenInputIsNotLost) {
  // An unpaired surrogate becomes U+FFFD; bytes that are not UTF-8 are read as Windows-1252.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");
  EXPECT_EQ(Utf8ToUtf16("caf\xe9 \x80 \xc3"), u"caf\u00e9 \u20ac \u00c3");
  EXPECT_EQ(Utf8ToUtf16("\xed\xa0\x80"), u"\u00ed\u00a0\u20ac");  // encoded surrogate: not UTF-8
}

TEST_F(KaruTextTest, LineListsSplitAtEveryLineBreak) {
  const std::vector<std::pair<std::string, TLineList>> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(SplitLines(text), lines) << text;
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(SplitLines(JoinLines({"x", "", "y"})), (TLineList{"x", "", "y"}));
}

TEST_F(KaruTextTest, NumbersAndBooleans) {
  int32_t value = 7;
  EXPECT_TRUE(ParseInt32("-2147483648", value));
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_TRUE(ParseInt32("+15", value));
  EXPECT_EQ(value, 15);
  for (const char* bad : {"", "-", "1a", " 1", "1 ", "2147483648", "0x10", "99999999999999999999"}) {
    value = 7;
    EXPECT_FALSE(ParseInt32(bad, value)) << bad;
    EXPECT_EQ(value, 7) << bad;
  }
  EXPECT_EQ(ReadInt32("abc"), 0);
  EXPECT_TRUE(ReadBool("1"));
  for (const char* notTrue : {"true", "yes", "01", "", "1 "}) EXPECT_FALSE(ReadBool(notTrue)) << notTrue;
}

}  // namespace
}  // namespace brenvik
