// SPDX-License-Identifier: GPL-3.0-or-later
// What a continued Verify Emails run skips, and the rate and time left it shows.
#include <gtest/gtest.h>

#include "netverify/CheckRate.h"
#include "netverify/ResumeSkipList.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

class ResumeSkipListTest : public test::TTempDirTest {};

TEST(ResumeSkipList, FailReasonIsNotPartOfTheLine) {
  const struct {
    std::string_view line, expected;
  } cases[] = {
      {"a@b.test", "a@b.test"},
      {"a@b.test,Name,ERROR-4,550 5.1.1 <a@b.test>: unknown, really", "a@b.test,Name"},
      {"a@b.test,ERROR+10060,Connect timeout", "a@b.test"},
      {"a@b.test,ERROR-7,catch-all", "a@b.test"},
      {"a@b.test,ERRORS,x", "a@b.test,ERRORS,x"},  // not a reason: no code
      {"a@b.test,ERROR-,x", "a@b.test,ERROR-,x"},
      {"a@b.test,ERROR-4", "a@b.test,ERROR-4"},  // no text after the code
  };
  for (const auto& c : cases) EXPECT_EQ(TResumeSkipList::WithoutReason(c.line), c.expected) << c.line;
}

TEST_F(ResumeSkipListTest, LinesOfEveryFileAreSkippedAsOftenAsWritten) {
  test::WriteFile(Path("good.txt"), "a@b.test\r\nc@d.test\r\na@b.test\r\n");
  test::WriteFile(Path("failed.txt"), "x@y.test,Bob,ERROR-5,550 no such user\r\n");
  TResumeSkipList skip;
  skip.AddFile(Path("good.txt"));
  skip.AddFile(Path("failed.txt"));
  skip.AddFile(Path("missing.txt"));
  EXPECT_TRUE(skip.Take("a@b.test"));
  EXPECT_TRUE(skip.Take("a@b.test"));
  EXPECT_FALSE(skip.Take("a@b.test"));  // written twice, so skipped twice
  EXPECT_TRUE(skip.Take("x@y.test,Bob"));
  EXPECT_FALSE(skip.Take("x@y.test"));
  EXPECT_TRUE(skip.Take("c@d.test"));
}

TEST_F(ResumeSkipListTest, LineCutShortByACrashIsRemovedAndCheckedAgain) {
  test::WriteFile(Path("good.txt"), "a@b.test\r\nc@d.te");
  TResumeSkipList skip;
  skip.AddFile(Path("good.txt"));
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "a@b.test\r\n");
  EXPECT_TRUE(skip.Take("a@b.test"));
  EXPECT_FALSE(skip.Take("c@d.te"));
  EXPECT_FALSE(skip.Take("c@d.test"));
}

TEST(CheckRate, RateAndTimeLeftFromTheBytesStillToRead) {
  using namespace std::chrono_literals;
  const auto start = TCheckRate::TClock::time_point() + 1h;
  TCheckRate rate;
  rate.Begin(1000, start);
  EXPECT_EQ(rate.Text(0, 0, start + 5s), ", 0.0 checks/s");  // nothing done: no estimate
  for (int i = 0; i < 10; ++i) rate.LineRead(10, true);
  for (int i = 0; i < 10; ++i) rate.LineRead(10, false);  // skipped lines count as read
  // 5 checks in 10 s; 800 bytes at 10 per line = 80 lines, + 2 in flight, at 0.5 per second.
  EXPECT_EQ(rate.Text(5, 2, start + 10s), ", 0.5 checks/s, time left 0:02:44");
  EXPECT_EQ(DurationText(3 * 3600 + 61), "3:01:01");
}

}  // namespace
}  // namespace brenvik
