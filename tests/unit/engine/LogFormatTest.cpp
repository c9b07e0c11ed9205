// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/runtime/LogFormat.h"

namespace brenvik {
namespace {

TEST(LogFormatTest, StampsEachPieceAndDropsEmptyAndDottedOnes) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // TZ is pinned to UTC just above, so this fixed instant yields the same stamp text on any
  // machine.
  const auto time = std::chrono::system_clock::from_time_t(1765650000);  // 2025-12-13 18:20:00 UTC
  EXPECT_EQ(FormatLogLines("a\nb", time), "[2025-12-13 18:20:00] a\r\n[2025-12-13 18:20:00] b\r\n");
  // A piece that holds only dots yields no line at all, and neither does empty input.
  EXPECT_EQ(FormatLogLines("...", time), "");
  EXPECT_EQ(FormatLogLines("", time), "");
  // Leading spaces are trimmed, CRLF splits pieces just as a bare LF does, and every output line
  // ends in CRLF.
  EXPECT_EQ(FormatLogLines("  Sort Lists: file \"x\"\r\n  Sorting...\r\n", time),
            "[2025-12-13 18:20:00] Sort Lists: file \"x\"\r\n[2025-12-13 18:20:00] Sorting...\r\n");
  // " . " is dropped because only dots remain once it is trimmed; ".. x" is kept because it has
  // other text.
  EXPECT_EQ(FormatLogLines(" . \n.. x", time), "[2025-12-13 18:20:00] .. x\r\n");
}

TEST(LogFormatTest, StatusMessageSplitsAtTheFirstLineEnd) {
  // Only the first CRLF splits: the text before it is the process line and everything after it is
  // the status line.
  auto parts = SplitStatusMessage("Sort Lists: file \"a\"\r\nSorting - Phase 1/2 ...");
  EXPECT_TRUE(parts.HasProcessLine);
  EXPECT_EQ(parts.ProcessLine, "Sort Lists: file \"a\"");
  EXPECT_EQ(parts.StatusLine, "Sorting - Phase 1/2 ...");
  // Without a line end the whole text is the status line and no process line is reported.
  parts = SplitStatusMessage("just status");
  EXPECT_FALSE(parts.HasProcessLine);
  EXPECT_EQ(parts.StatusLine, "just status");
}

}  // namespace
}  // namespace brenvik
