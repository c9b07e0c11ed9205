// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/text/Regex.h"

namespace brenvik {
namespace {

// The logger collects every message CompileRegex reports. Each pattern in this test is valid, so
// the log must still be empty at the end.
TEST(CompileRegexTest, SlashFormWithFlagsAndPlainForm) {
  std::vector<std::string> log;
  const auto logger = [&](const std::string& line) { log.push_back(line); };

  auto caseless = CompileRegex("/^ab.c$/i", logger);
  ASSERT_TRUE(caseless);
  EXPECT_TRUE(caseless->Search("ABxC"));

  auto plain = CompileRegex("ab.c", logger);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->Search("ABxC"));
  EXPECT_TRUE(plain->Search("zzabxczz"));

  auto dotAll = CompileRegex("/a.b/s", logger);
  ASSERT_TRUE(dotAll);
  EXPECT_TRUE(dotAll->Search("a\nb"));
  auto noDotAll = CompileRegex("/a.b/", logger);
  EXPECT_FALSE(noDotAll->Search("a\nb"));

  auto multiLine = CompileRegex("/^b$/m", logger);
  EXPECT_TRUE(multiLine->Search("a\nb\nc"));

  size_t start = 0, length = 0;
  // The optional outputs report the first match. "abzc" begins at offset 2 and spans 4 bytes,
  // because "." matches the 'z'.
  EXPECT_TRUE(plain->Search("--abzc--", &start, &length));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(length, 4u);
  EXPECT_TRUE(log.empty());
}

TEST(CompileRegexTest, MissingClosingSlashAndBadPatternsYieldNothing) {
  std::vector<std::string> log;
  const auto logger = [&](const std::string& line) { log.push_back(line); };
  EXPECT_EQ(CompileRegex("/abc", logger), nullptr);
  EXPECT_TRUE(log.empty()) << "an unclosed slash form is not an error message";
  // Only a real syntax error reaches the logger, as a single line ending in CR LF. The unclosed
  // slash form above returns null without logging anything.
  EXPECT_EQ(CompileRegex("a(b", logger), nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("missing closing parenthesis"), std::string::npos) << log[0];
  EXPECT_EQ(log[0].substr(log[0].size() - 2), "\r\n");
}

}  // namespace
}  // namespace brenvik
