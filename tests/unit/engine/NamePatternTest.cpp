// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/io/NamePattern.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

// Builds the instant from local calendar fields, so the expected names hold whatever time zone the
// machine uses.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute,
                                                int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that day, so the hour does not shift
  // by one.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(NamePatternTest, DatePairsAreExpandedAndOthersKept) {
  const auto time = LocalTime(2024, 3, 5, 14, 7, 9);
  // The name is matched without regard to case, and an empty format after the colon falls back to
  // the yyyy_mm_dd default. "mm" right after "hh" is read as minutes. Unknown names and an
  // unclosed pair stay literal, and scanning goes on past them, so a date pair placed between
  // other markers is still found.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/out/list_%%date%%.txt", "/out/list_2024_03_05.txt"},
      {"%%DATE:yyyymm%%", "202403"},
      {"%%date:%%x", "2024_03_05x"},
      {"%%Date:yyyy-mm-dd hh:nn:ss%%", "2024-03-05 14:07:09"},
      {"%%date:hh:mm%%", "14:07"},
      {"a%%other%%b", "a%%other%%b"},
      {"a%%date", "a%%date"},
      {"%%other%%%%date:dd%%%%", "%%other%%05%%"},
      {"plain", "plain"},
  };
  // Streaming the input names the failing case in the report.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandNamePattern(text, time), expected) << text;
}

class ListFileTest : public test::TTempDirTest {};

TEST_F(ListFileTest, TextAndBinaryFilterLists) {
  // Text lines may end in CRLF or a bare LF, and the last line needs no line end.
  test::WriteFile(Path("words.txt"), "alpha\r\nbeta\ngamma");
  EXPECT_EQ(LoadListFile(Path("words.txt")), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  // The count says 5 but only 3 entries (one empty) and a dangling length byte follow.
  test::WriteFile(Path("words.FLT"), std::string("\x05\x00\x02"
                                                 "ab"
                                                 "\x00"
                                                 "\x03"
                                                 "xyz"
                                                 "\x07",
                                                 10));
  // The binary list stops where its data runs out, even though the stored count promises more, and
  // the empty entry is not returned.
  EXPECT_EQ(LoadListFile(Path("words.FLT")), (std::vector<std::string>{"ab", "xyz"}));
}

}  // namespace
}  // namespace brenvik
