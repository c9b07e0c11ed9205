// SPDX-License-Identifier: GPL-3.0-or-later
// The sample selector alone: start texts and the spread of random samples.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"
#include "listops/SampleSelector.h"

namespace brenvik {
namespace {

// Parse treats the empty text, 0, negative numbers and 1 as AtOnce. Digit strings of 2 or more
// become Line. Any other text, including one with a leading space, becomes an Address kept exactly
// as given.
TEST(SampleStartTest, NumbersAreLinesOtherTextsAddresses) {
  using TKind = TSampleStart::TKind;
  struct TCase {
    const char* text;
    TKind kind;
    uint64_t line;
  };
  for (const TCase& c : std::vector<TCase>{{"", TKind::AtOnce, 0},
                                           {"0", TKind::AtOnce, 0},
                                           {"-7", TKind::AtOnce, 0},
                                           {"1", TKind::AtOnce, 0},
                                           {"12", TKind::Line, 12},
                                           {"12a", TKind::Address, 0},
                                           {" 12", TKind::Address, 0},
                                           {"a@b.com", TKind::Address, 0}}) {
    // SCOPED_TRACE labels each failure with the text being parsed.
    SCOPED_TRACE(c.text);
    const TSampleStart start = TSampleStart::Parse(c.text);
    EXPECT_EQ(start.Kind, c.kind);
    EXPECT_EQ(start.Line, c.line);
    EXPECT_EQ(start.Address, c.kind == TKind::Address ? std::string(c.text) : std::string());
  }
  // An address of 263 characters is accepted, while one of 264 makes Parse throw.
  EXPECT_EQ(TSampleStart::Parse(std::string(263, 'a')).Address.size(), 263u);
  EXPECT_THROW(TSampleStart::Parse(std::string(264, 'a')), EBrenvikError);
}

// The fixture fixes the seed so the samples repeat from run to run. TearDown clears it so later
// tests get normal randomness again.
class RandomSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFixedRandomSeed(20240611);
    ReseedRandom();
  }
  void TearDown() override { SetFixedRandomSeed(std::nullopt); }
};

// The positions taken, 1-based.
std::vector<uint64_t> Sample(uint64_t total, uint64_t size) {
  // Each line from 1 to total is passed to Take exactly once, in order, and the positions it
  // accepts are collected.
  TSampleSelector selector = TSampleSelector::Random(total, size);
  std::vector<uint64_t> taken;
  for (uint64_t line = 1; line <= total; ++line)
    if (selector.Take("x")) taken.push_back(line);
  return taken;
}

TEST_F(RandomSampleTest, OneLineOfEveryGroupWithoutPositionBias) {
  const std::vector<uint64_t> taken = Sample(10000, 1000);
  ASSERT_EQ(taken.size(), 1000u);
  std::vector<int> byPosition(10, 0);
  for (size_t g = 0; g < taken.size(); ++g) {
    ASSERT_EQ((taken[g] - 1) / 10, g) << "group " << g << " took line " << taken[g];
    ++byPosition[(taken[g] - 1) % 10];
  }
  // 100 expected at each position; the bound is about five standard deviations.
  for (int p = 0; p < 10; ++p) {
    // The test counts how often each position within a group is chosen, to show that no position
    // is preferred.
    EXPECT_GT(byPosition[p], 50) << "position " << p + 1;
    EXPECT_LT(byPosition[p], 150) << "position " << p + 1;
  }
}

TEST_F(RandomSampleTest, LongGroupsFirstKeepTheSizeExact) {
  // 10 lines of 3: one group of 4, then two of 3.
  for (int run = 0; run < 50; ++run) {
    const std::vector<uint64_t> taken = Sample(10, 3);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_LE(taken[0], 4u);
    EXPECT_TRUE(taken[1] >= 5 && taken[1] <= 7) << taken[1];
    EXPECT_TRUE(taken[2] >= 8 && taken[2] <= 10) << taken[2];
  }
  // Asking for more lines than there are takes every line. A size of 0 is refused with an
  // exception.
  EXPECT_EQ(Sample(5, 9), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_THROW(TSampleSelector::Random(5, 0), EBrenvikError);
}

}  // namespace
}  // namespace brenvik
