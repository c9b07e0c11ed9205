// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lang/Quantities.h"

namespace brenvik {
namespace {

// Checks how quantities become text. FormatSize shows whole bytes below 1024. From 1024 up to ten
// units it shows one truncated decimal of Kb or Mb, so 2047 gives "1.9 Kb". From ten units up it
// shows whole units with digits grouped by spaces. The counted-word formatters pick the singular
// only for exactly one.
TEST(QuantitiesTest, SizesInBytesKilobytesAndMegabytes) {
  const std::vector<std::pair<uint64_t, const char*>> cases = {
      {0, "0 bytes"},      {1, "1 byte"},       {1023, "1 023 bytes"}, {1024, "1.0 Kb"},
      {1536, "1.5 Kb"},    {10240, "10 Kb"},    {1047552, "1 023 Kb"}, {1048575, "1 023 Kb"},
      {5767168, "5.5 Mb"}, {1048576, "1.0 Mb"}, {2047, "1.9 Kb"},      {5000000000ull, "4 768 Mb"},
  };
  // The byte count is streamed after a mismatch so the failing case names itself.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatSize(bytes), text) << bytes;
}

TEST(QuantitiesTest, CountedWordsTakeTheirForms) {
  EXPECT_EQ(FormatLines(1), "1 line");
  EXPECT_EQ(FormatLines(2), "2 lines");
  EXPECT_EQ(FormatLines(11), "11 lines");
  EXPECT_EQ(FormatLines(21), "21 lines");
  EXPECT_EQ(FormatLines(1000000), "1 000 000 lines");
  EXPECT_EQ(FormatAddresses(1), "1 address");
  EXPECT_EQ(FormatInDomains(1), "in 1 domain");
  EXPECT_EQ(FormatInDomains(21), "in 21 domains");
  // A negative number keeps its minus sign ahead of the grouped digits.
  EXPECT_EQ(GroupDigits(-1234), "-1 234");
}

}  // namespace
}  // namespace brenvik
