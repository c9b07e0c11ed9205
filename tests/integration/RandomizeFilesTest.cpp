// SPDX-License-Identifier: GPL-3.0-or-later
// Randomize Lists end to end: results are permutations of the inputs, suppression, in place and
// into one output, and an unbiased shuffle across many block files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/runtime/Random.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;
using Names = std::vector<std::string>;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string Numbered(int count, const char* prefix = "l") {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += prefix + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

class RandomizeFilesTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("data"));
  }
  std::filesystem::path Data(const std::string& name) const { return Path("data") / name; }
  std::filesystem::path AddInput(const std::string& name, const std::string& text) {
    WriteFile(Data(name), text);
    engine_.InputFiles.push_back({Data(name), false});
    return Data(name);
  }
  void Run() {
    engine_.RandomizeFiles(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Randomize Files:\r\nProcess completed.");
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "block files left behind";
  }
};

TEST_F(RandomizeFilesTest, FileSmallerThanOneBlockIsShuffledInPlaceWithBackup) {
  SetFixedRandomSeed(3);
  const std::string text = Numbered(50);
  const auto list = AddInput("list.txt", text);
  Run();
  const auto result = SplitLines(ReadFile(list));
  EXPECT_EQ(Sorted(result), SplitLines(text));
  EXPECT_NE(result, SplitLines(text)) << "50 lines left in their order";
  EXPECT_EQ(ReadFile(Data("list.bak")), text);
  EXPECT_EQ(engine_.LinesDone, 50u);
}

TEST_F(RandomizeFilesTest, SeveralInputsInPlaceAndIntoOneOutput) {
  SetFixedRandomSeed(5);
  engine_.OutBlockSize = 16;  // several block files per input
  engine_.RemoveBackupFiles = true;
  const auto a = AddInput("a.txt", Numbered(30, "a"));
  const auto b = AddInput("b.txt", Numbered(20, "b"));
  Run();
  EXPECT_EQ(Sorted(SplitLines(ReadFile(a))), SplitLines(Numbered(30, "a")));
  EXPECT_EQ(Sorted(SplitLines(ReadFile(b))), SplitLines(Numbered(20, "b")));
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.txt", "b.txt"}));

  engine_.OutputFile = Path("all.txt");
  Run();
  auto expected = SplitLines(Numbered(30, "a") + Numbered(20, "b"));
  EXPECT_EQ(Sorted(SplitLines(ReadFile(Path("all.txt")))), Sorted(expected));
  EXPECT_EQ(engine_.LinesDone, 50u);
}

TEST_F(RandomizeFilesTest, SuppressedAddressesInAnyCaseAreTakenOut) {
  WriteFile(Path("suppress.txt"), "Joe@Example.COM\r\nann@x.org\r\n");
  WriteFile(Path("suppressed.txt"), "old\r\n");
  const auto list = AddInput("list.txt", "joe@example.com\r\nbob@y.net\r\nAnn,ANN@X.ORG,5\r\nplain text\r\n");
  engine_.Suppress = true;
  engine_.SuppressionFile = Path("suppress.txt");
  engine_.SuppressedFile = Path("suppressed.txt");
  Run();
  EXPECT_EQ(Sorted(SplitLines(ReadFile(list))), (Names{"bob@y.net", "plain text"}));
  EXPECT_EQ(Sorted(SplitLines(ReadFile(Path("suppressed.txt")))),
            (Names{"Ann,ANN@X.ORG,5", "joe@example.com"}));
  EXPECT_EQ(ReadFile(Path("suppressed.bak")), "old\r\n");

  // Entries taken as address fields of a multi-column suppression file; every line suppressed
  // leaves an empty result.
  WriteFile(Path("suppress.txt"), "x,BOB@y.net,1\r\nplain text\r\n");
  engine_.MultiColumn = true;
  engine_.SuppressedFile.clear();
  Run();
  EXPECT_EQ(ReadFile(list), "");
}

// Every line must be equally likely at every output position, also when the lines are spread
// over many block files merged in more than one pass (a five-way pass and a carried-over file).
TEST_F(RandomizeFilesTest, OutputPositionsAreUnbiasedAcrossBlockFiles) {
  constexpr int kLines = 11;
  constexpr int kTrials = 400;
  // One 3-byte line per block: eleven block files, merged as two five-way groups plus one file
  // carried over to the last pass.
  engine_.OutBlockSize = 3;
  engine_.RemoveBackupFiles = true;
  AddInput("list.txt", Numbered(kLines));
  engine_.OutputFile = Path("out.txt");
  std::vector<std::vector<int>> counts(kLines, std::vector<int>(kLines, 0));
  std::map<std::string, int> index;
  for (int i = 0; i < kLines; ++i) index[SplitLines(Numbered(kLines))[static_cast<size_t>(i)]] = i;
  for (int trial = 0; trial < kTrials; ++trial) {
    SetFixedRandomSeed(1000 + static_cast<uint64_t>(trial));
    engine_.RandomizeFiles(nullptr, nullptr);
    if (trial == 0) {
      EXPECT_EQ(ListDir(Path("TEMP")), Names());
    }
    const auto result = SplitLines(ReadFile(Path("out.txt")));
    ASSERT_EQ(result.size(), static_cast<size_t>(kLines));
    for (int pos = 0; pos < kLines; ++pos)
      ++counts[static_cast<size_t>(index.at(result[static_cast<size_t>(pos)]))][static_cast<size_t>(pos)];
  }
  // Chi-square over all line/position cells: (k-1)^2 = 100 degrees of freedom, mean 100 and
  // standard deviation about 14 for an unbiased shuffle. A pick among inputs that ignores their
  // remaining lines lands far above the bound.
  const double expected = static_cast<double>(kTrials) / kLines;
  double chi = 0;
  for (const auto& row : counts)
    for (int c : row) chi += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi, 100 + 8 * 14.0);
}

TEST_F(RandomizeFilesTest, StopLeavesInputsAndOutputAsTheyWereAndNoBlockFiles) {
  // Stopped while the blocks are read, and while they are merged; in place and into an output.
  for (const char* phase : {"Randomizing Blocks", "Merging Files"}) {
    for (const bool intoOutput : {false, true}) {
      const std::string label = std::string(phase) + (intoOutput ? ", into an output" : ", in place");
      engine_.InputFiles.clear();
      engine_.OutBlockSize = 16;
      const auto a = AddInput("a.txt", Numbered(30, "a"));
      const auto b = AddInput("b.txt", Numbered(20, "b"));
      WriteFile(Path("all.txt"), "old output\r\n");
      engine_.OutputFile = intoOutput ? Path("all.txt") : std::filesystem::path();
      bool stopped = false;
      engine_.Process->OnMessage = [&](TMLProcess& process) {
        if (!stopped && process.Message.find(phase) != std::string::npos) {
          process.Terminate(true);
          stopped = true;
        }
      };
      engine_.RandomizeFiles(nullptr, nullptr);
      engine_.Process->OnMessage = nullptr;
      EXPECT_TRUE(stopped) << label;
      EXPECT_EQ(engine_.Process->Message, "Randomize Files:\r\nProcess terminated.") << label;
      EXPECT_EQ(ReadFile(a), Numbered(30, "a")) << label;
      EXPECT_EQ(ReadFile(b), Numbered(20, "b")) << label;
      EXPECT_EQ(ReadFile(Path("all.txt")), "old output\r\n") << label;
      EXPECT_EQ(ListDir(Path("data")), (Names{"a.txt", "b.txt"})) << label;
      EXPECT_EQ(ListDir(Path("TEMP")), Names()) << label << ": block files left behind";
    }
  }
}

TEST_F(RandomizeFilesTest, RandomizeFileTakesTheSingleInput) {
  SetFixedRandomSeed(11);
  WriteFile(Path("one.txt"), Numbered(12));
  engine_.InputFile = Path("one.txt");
  engine_.OutputFile = Path("shuffled.txt");
  engine_.RandomizeFile(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Randomize File:\r\nProcess completed.");
  EXPECT_EQ(Sorted(SplitLines(ReadFile(Path("shuffled.txt")))), SplitLines(Numbered(12)));
  EXPECT_EQ(ReadFile(Path("one.txt")), Numbered(12));
}

}  // namespace
}  // namespace brenvik
