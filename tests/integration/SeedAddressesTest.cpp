// SPDX-License-Identifier: GPL-3.0-or-later
// The Seed Addresses action end to end: the five criteria, long seeds and the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/runtime/Random.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;
using Lines = std::vector<std::string>;

// Each line, the last included, gets a trailing CRLF, matching what the engine writes.
std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// "l1" ... "l<count>".
Lines Numbered(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("l" + std::to_string(i));
  return lines;
}

// Splits text made of CRLF-terminated lines; an empty text gives an empty vector.
Lines SplitLines(const std::string& text) {
  Lines lines;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

class SeedAddressesTest : public test::TEngineTest {
 protected:
  // Writes "l1".."l<lines>" as input, sets the criterion, the number and the seed list, runs the
  // action, checks for the completed message and returns the output as lines.
  Lines Run(int lines, int criterion, uint64_t number, const std::string& seeds = "s1\r\ns2\r\n") {
    WriteFile(Path("in.txt"), Joined(Numbered(lines)));
    engine_.InputFile = Path("in.txt");
    engine_.OutputFile = Path("out.txt");
    engine_.Seed.Criterion = static_cast<uint8_t>(criterion);
    engine_.Seed.Number = number;
    engine_.Seed.SeedList = seeds;
    engine_.SeedAddresses(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Seed Addresses:\r\nProcess completed.");
    return SplitLines(ReadFile(Path("out.txt")));
  }
};

TEST_F(SeedAddressesTest, FixedCriteriaPlaceTheSeeds) {
  struct TCase {
    const char* name;
    int lines, criterion;
    uint64_t number;
    std::string seeds;
    Lines expected;
  };
  // Fields are name, line count, criterion, number, seeds and expected output; criterion 3 places
  // one seed per insertion, cycling back to s1, and its seed list shows that a bare LF also
  // separates seeds.
  const std::vector<TCase> cases = {
      {"K=2 evenly on 10 lines",
       10,
       0,
       2,
       "s1\r\ns2\r\n",
       {"l1", "l2", "l3", "l4", "s1", "s2", "l5", "l6", "l7", "l8", "l9", "s1", "s2", "l10"}},
      {"K larger than the list", 3, 0, 5, "s1\r\n", {"s1", "l1", "s1", "l2", "s1", "l3"}},
      {"all seeds after every 4th",
       10,
       2,
       4,
       "s1\r\ns2\r\n",
       {"l1", "l2", "l3", "l4", "s1", "s2", "l5", "l6", "l7", "l8", "s1", "s2", "l9", "l10"}},
      {"consecutive seeds after every line",
       4,
       3,
       1,
       "s1\r\ns2\ns3\r\n",
       {"l1", "s1", "l2", "s2", "l3", "s3", "l4", "s1"}},
      {"no seeds: a plain copy", 3, 2, 1, "", {"l1", "l2", "l3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.lines, c.criterion, c.number, c.seeds), c.expected);
  }
}

TEST_F(SeedAddressesTest, RandomIntervalsHoldOneInsertionEach) {
  // 10 lines, K = 3: intervals 1-4, 5-7 and 8-10; the list follows one line of each.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SetFixedRandomSeed(seed);
    const Lines out = Run(10, 1, 3, "s1\r\ns2\r\n");
    // 16 lines = 10 input lines plus 3 insertions of the 2 seeds.
    ASSERT_EQ(out.size(), 16u);
    std::vector<int> after;  // the line each insertion follows
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i] == "s1") {
        ASSERT_EQ(out[i + 1], "s2");
        // The line before s1 is "lN", so substr(1) leaves N, the number of the line the insertion
        // follows.
        after.push_back(std::stoi(out[i - 1].substr(1)));
      }
    ASSERT_EQ(after.size(), 3u) << seed;
    EXPECT_TRUE(after[0] >= 1 && after[0] <= 4) << after[0];
    EXPECT_TRUE(after[1] >= 5 && after[1] <= 7) << after[1];
    EXPECT_TRUE(after[2] >= 8 && after[2] <= 10) << after[2];
  }
}

TEST_F(SeedAddressesTest, RandomSeedFollowsEveryXthLine) {
  SetFixedRandomSeed(3);
  // Criterion 4 with X = 2 on 6 lines puts one random seed after l2, l4 and l6: 9 lines, with
  // seeds at indices 2, 5 and 8.
  const Lines out = Run(6, 4, 2, "s1\r\ns2\r\ns3\r\n");
  ASSERT_EQ(out.size(), 9u);
  for (const size_t i : {2u, 5u, 8u})
    EXPECT_TRUE(out[i] == "s1" || out[i] == "s2" || out[i] == "s3") << out[i];
  EXPECT_EQ(out[1], "l2");
  EXPECT_EQ(out[7], "l6");
}

TEST_F(SeedAddressesTest, SeedsAreCutTo254Characters) {
  const std::string seed(300, 'q');
  const Lines out = Run(1, 2, 1, seed + "\r\n");
  EXPECT_EQ(out, (Lines{"l1", seed.substr(0, 254)}));
}

TEST_F(SeedAddressesTest, StopKeepsThePreviousOutput) {
  WriteFile(Path("out.txt"), "old\r\n");
  // A 64-byte read block splits the 200 lines into many blocks, so the third progress message
  // arrives mid-run.
  engine_.ReadBlockSize = 64;
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    if (process.Message.find("Seed Addresses...") != std::string::npos && ++calls == 3)
      process.Terminate(true);
  };
  WriteFile(Path("in.txt"), Joined(Numbered(200)));
  engine_.InputFile = Path("in.txt");
  engine_.OutputFile = Path("out.txt");
  engine_.Seed.Criterion = 2;
  engine_.Seed.Number = 1;
  engine_.Seed.SeedList = "s1\r\n";
  engine_.SeedAddresses(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Seed Addresses:\r\nProcess terminated.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "old\r\n");
  // A stopped run leaves the old output untouched and writes no backup.
  EXPECT_FALSE(std::filesystem::exists(Path("out.bak")));
}

}  // namespace
}  // namespace brenvik
