// SPDX-License-Identifier: GPL-3.0-or-later
// The Make Sample action end to end: every N-th line, random samples, blocks, start lines and
// start addresses, the output backup and the stop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

std::string Line(int i) {
  return "a" + std::to_string(i) + "@x.com\r\n";
}

// The lines numbered in `numbers`, each ended by CR LF.
std::string LinesOf(const std::vector<int>& numbers) {
  std::string text;
  for (const int i : numbers) text += Line(i);
  return text;
}

// Lines a1 to a<count>, numbered from 1.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += Line(i);
  return text;
}

class MakeSampleTest : public test::TEngineTest {
 protected:
  // The files of the test folder whose names begin with "out" (outputs, backups, work files).
  Names OutputNames() const {
    Names names;
    for (const std::string& name : ListDir(Dir()))
      if (name.rfind("out", 0) == 0) names.push_back(name);
    return names;
  }

  // Runs Make Sample on `input`; returns the output.
  std::string Run(const std::string& input, uint8_t mode, uint64_t number, const std::string& start = {}) {
    WriteFile(Path("in.txt"), input);
    engine_.InputFile = Path("in.txt");
    engine_.OutputFile = Path("out.txt");
    engine_.Sample.Mode = mode;
    (mode == 0 ? engine_.Sample.Every : engine_.Sample.Size) = number;
    engine_.Sample.Start = start;
    engine_.MakeSample(nullptr, nullptr);
    return ReadFile(Path("out.txt"));
  }
};

TEST_F(MakeSampleTest, StepsBlocksAndStartConditions) {
  struct TCase {
    const char* name;
    uint8_t mode;
    uint64_t number;
    std::string start;
    std::vector<int> expected;
  };
  const std::vector<TCase> cases = {
      {"every 3rd", 0, 3, "", {3, 6, 9}},
      {"every 3rd from line 4", 0, 3, "4", {6, 9}},
      {"line 0 starts at once", 0, 3, "0", {3, 6, 9}},
      {"negative line starts at once", 0, 5, "-2", {5, 10}},
      {"every 2nd from an address", 0, 2, "a5@x.com", {6, 8, 10}},
      {"address that never occurs", 0, 1, "nobody@x.com", {}},
      {"block from an address", 2, 3, "a4@x.com", {4, 5, 6}},
      {"block from a line number", 2, 2, "9", {9, 10}},
      {"block larger than the rest", 2, 50, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(Lines(10), c.mode, c.number, c.start), LinesOf(c.expected));
    EXPECT_EQ(engine_.Process->Message, "Make Sample:\r\nProcess completed.");
  }
}

TEST_F(MakeSampleTest, MultiColumnStartAddressIsComparedByAddressField) {
  const std::string input = "ann,a1@x.com,1\r\nbob,a2@x.com,2\r\ncid,a3@x.com,3\r\n";
  // Without MultiColumn the start address is compared with whole lines, so nothing matches and the
  // output is empty.
  EXPECT_EQ(Run(input, 2, 5, "a2@x.com"), "");  // whole lines compared: no line equals it
  engine_.MultiColumn = true;
  EXPECT_EQ(Run(input, 2, 5, "a2@x.com"), "bob,a2@x.com,2\r\ncid,a3@x.com,3\r\n");
}

TEST_F(MakeSampleTest, StartAddressLongerThanItsBufferIsRefused) {
  WriteFile(Path("out.txt"), "old\r\n");
  // 260 + 6 = 266 characters, which is refused. The message ends in "failed." and out.txt keeps
  // its old contents.
  const std::string address = std::string(260, 'u') + "@x.com";
  EXPECT_THROW(Run(Lines(10), 0, 1, address), EBrenvikError);
  EXPECT_EQ(engine_.Process->Message, "Make Sample:\r\nProcess failed.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "old\r\n");
  // The longest address that fits is used as given.
  const std::string fits = std::string(257, 'u') + "@x.com\r\n";
  ASSERT_EQ(fits.size() - 2, 263u);
  // A block of 2 from the 263-character address takes that line and the next one, a1 of the
  // trailing Lines(2).
  EXPECT_EQ(Run(Lines(2) + fits + Lines(2), 2, 2, fits.substr(0, fits.size() - 2)), fits + Line(1));
}

TEST_F(MakeSampleTest, RandomSampleLargerThanTheInputTakesEveryLine) {
  // A fixed seed makes the random picks repeatable. Asking for as many lines as the input has, or
  // more, returns every line in order.
  SetFixedRandomSeed(7);
  EXPECT_EQ(Run(Lines(10), 1, 25), Lines(10));
  EXPECT_EQ(Run(Lines(10), 1, 10), Lines(10));
}

TEST_F(MakeSampleTest, RandomSampleHasExactlyTheSizeAskedForInInputOrder) {
  SetFixedRandomSeed(11);
  // 103 lines, 10 asked: three groups of 11, then seven of 10.
  const std::string out = Run(Lines(103), 1, 10);
  std::vector<int> picked;
  for (size_t pos = 0; pos < out.size();) {
    const size_t end = out.find("\r\n", pos);
    // The number is the text between the leading 'a' and '@'.
    picked.push_back(std::stoi(out.substr(pos + 1, out.find('@', pos) - pos - 1)));
    pos = end + 2;
  }
  ASSERT_EQ(picked.size(), 10u);
  for (size_t g = 0; g < picked.size(); ++g) {
    const int first = g < 3 ? static_cast<int>(g) * 11 + 1 : 33 + static_cast<int>(g - 3) * 10 + 1;
    const int size = g < 3 ? 11 : 10;
    EXPECT_GE(picked[g], first) << g;
    EXPECT_LT(picked[g], first + size) << g;
  }
}

TEST_F(MakeSampleTest, PreviousOutputIsBackedUpAndRestoredAfterAStop) {
  WriteFile(Path("out.txt"), "old\r\n");
  EXPECT_EQ(Run(Lines(10), 0, 5), LinesOf({5, 10}));
  EXPECT_EQ(ReadFile(Path("out.bak")), "old\r\n");

  // With RemoveBackupFiles set, the old output is still replaced, but no out.bak remains
  // afterward.
  engine_.RemoveBackupFiles = true;
  EXPECT_EQ(Run(Lines(10), 0, 2), LinesOf({2, 4, 6, 8, 10}));
  EXPECT_FALSE(std::filesystem::exists(Path("out.bak")));

  // Stopped in the middle of the sampling pass (small views: several progress steps).
  engine_.ReadBlockSize = 64;
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    // ReadBlockSize 64 gives several "Making sample" progress calls over 200 lines, and the third
    // one stops the run.
    if (process.Message.find("Making sample") != std::string::npos && ++calls == 3) process.Terminate(true);
  };
  // After the stop, out.txt holds the previous run's every-2nd sample again, and no other out*
  // file remains.
  EXPECT_EQ(Run(Lines(200), 0, 1), LinesOf({2, 4, 6, 8, 10}));
  EXPECT_EQ(engine_.Process->Message, "Make Sample:\r\nProcess terminated.");
  EXPECT_EQ(OutputNames(), (Names{"out.txt"}));
}

TEST_F(MakeSampleTest, StopWithoutPreviousOutputLeavesNoFile) {
  engine_.ReadBlockSize = 64;
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    if (process.Message.find("Making sample") != std::string::npos && ++calls == 3) process.Terminate(true);
  };
  WriteFile(Path("in.txt"), Lines(200));
  engine_.InputFile = Path("in.txt");
  engine_.OutputFile = Path("out.txt");
  engine_.Sample.Every = 1;
  // No out.txt existed before this run, so after the stop nothing is restored and no output file
  // is left.
  engine_.MakeSample(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Make Sample:\r\nProcess terminated.");
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

}  // namespace
}  // namespace brenvik
