// SPDX-License-Identifier: GPL-3.0-or-later
// The Split File action end to end: part names, part contents, header rows, equal sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
using test::TTempDirTest;
using test::WriteFile;
using Names = std::vector<std::string>;

// "line1\r\n" … "line<n>\r\n" starting at `first`.
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line" + std::to_string(i) + "\r\n";
  return text;
}

class SplitFileTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    // Parts are written under out/, so the directory must exist before Run and
    // ListDir(Path("out")) use it.
    std::filesystem::create_directories(Path("out"));
  }

  // Callers set SplitMode and the size fields before calling; Run only supplies the input, the
  // output name and the call, and checks that SplitFile reports completion.
  void Run(const std::string& input, const std::string& outputName) {
    WriteFile(Path("input.txt"), input);
    engine_.InputFile = Path("input.txt");
    // SetSplitOutput cuts the name into directory, base, counter and extension, and the part names
    // are built from those pieces.
    engine_.SetSplitOutput(Path("out") / outputName);
    engine_.SplitFile(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Split File:\r\nProcess completed.");
  }
  // Reads one part by its bare file name from out/.
  std::string Part(const std::string& name) const { return ReadFile(Path("out") / name); }
};

TEST_F(SplitFileTest, LinesPerPartLeaveTheRestInTheLastPart) {
  // SplitMode 0 with SplitMin equal to SplitMax fixes the lines per part: 10 lines at 3 per part
  // give 3, 3, 3 and 1.
  engine_.SplitMode = 0;
  engine_.SplitMin = engine_.SplitMax = 3;
  Run(Lines(1, 10), "list.txt");
  // "list" ends in no digits, so numbering starts at the four-digit counter "0001".
  EXPECT_EQ(ListDir(Path("out")), (Names{"list0001.txt", "list0002.txt", "list0003.txt", "list0004.txt"}));
  EXPECT_EQ(Part("list0001.txt"), Lines(1, 3));
  EXPECT_EQ(Part("list0002.txt"), Lines(4, 6));
  EXPECT_EQ(Part("list0003.txt"), Lines(7, 9));
  EXPECT_EQ(Part("list0004.txt"), Lines(10, 10));
  ASSERT_EQ(engine_.ResultFiles.size(), 4u);
  EXPECT_EQ(engine_.ResultFiles[3], Path("out") / "list0004.txt");
  // A part's path counts as an active output, like the names listed in ResultFiles.
  EXPECT_TRUE(engine_.IsActiveOutput(Path("out") / "list0002.txt"));
}

TEST_F(SplitFileTest, StopKeepsTheWholeLinesWrittenSoFarAndTheInput) {
  const std::string input = Lines(1, 400);
  WriteFile(Path("input.txt"), input);
  // The 400 lines take about 3.5 KB, so a 256-byte block gives over a dozen reads, and the first
  // progress message arrives well before the end.
  engine_.ReadBlockSize = 256;  // many blocks: the stop lands mid-file
  engine_.SplitMode = 0;
  engine_.SplitMin = engine_.SplitMax = 7;
  engine_.InputFile = Path("input.txt");
  engine_.SetSplitOutput(Path("out") / "part.txt");
  // The handler stops the run at the first message containing "Splitting", that is, once splitting
  // has begun.
  engine_.Process->OnMessage = [](TMLProcess& process) {
    if (process.Message.find("Splitting") != std::string::npos) process.Terminate(true);
  };
  engine_.SplitFile(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Split File:\r\nProcess terminated.");
  EXPECT_EQ(ReadFile(Path("input.txt")), input);
  std::string written;
  for (const auto& name : ListDir(Path("out"))) written += Part(name);
  EXPECT_LT(written.size(), input.size()) << "the stop was not honoured";
  // The parts, read in name order, must be a prefix of the input, and the last check requires the
  // prefix to end at a line end.
  EXPECT_EQ(input.compare(0, written.size(), written), 0) << "the parts are not the input's first lines";
  EXPECT_TRUE(written.empty() || written.back() == '\n') << "a part ends inside a line";
}

// The header row is copied into each part but does not count towards the 3 lines, so ten data
// lines still give four parts.
TEST_F(SplitFileTest, PreservedHeaderStartsEveryPartAndIsNotCounted) {
  engine_.SplitMode = 0;
  engine_.SplitMin = engine_.SplitMax = 3;
  engine_.PreserveHeader = true;
  Run("email,name\r\n" + Lines(1, 10), "part.csv");
  EXPECT_EQ(ListDir(Path("out")), (Names{"part0001.csv", "part0002.csv", "part0003.csv", "part0004.csv"}));
  EXPECT_EQ(Part("part0001.csv"), "email,name\r\n" + Lines(1, 3));
  EXPECT_EQ(Part("part0002.csv"), "email,name\r\n" + Lines(4, 6));
  EXPECT_EQ(Part("part0003.csv"), "email,name\r\n" + Lines(7, 9));
  EXPECT_EQ(Part("part0004.csv"), "email,name\r\n" + Lines(10, 10));
}

TEST_F(SplitFileTest, CounterGrowsPastItsWidth) {
  engine_.SplitMode = 0;
  engine_.SplitMin = engine_.SplitMax = 1;
  // Trailing digits in the given name become the counter. "list9" keeps its own name for the first
  // part, and the second part gets 10.
  Run(Lines(1, 2), "list9.txt");
  // The expected names are in string order, so "list10.txt" comes before "list9.txt".
  EXPECT_EQ(ListDir(Path("out")), (Names{"list10.txt", "list9.txt"}));
  EXPECT_EQ(Part("list9.txt"), Lines(1, 1));
  EXPECT_EQ(Part("list10.txt"), Lines(2, 2));

  // 99 gives 100, 0009 gives 0010 (the width of the previous counter is kept).
  std::filesystem::remove_all(Path("out"));
  Run(Lines(1, 2), "a99.txt");
  EXPECT_EQ(ListDir(Path("out")), (Names{"a100.txt", "a99.txt"}));
  std::filesystem::remove_all(Path("out"));
  // A name with no extension still splits. The counter "0009" keeps its four-digit width and
  // becomes "0010".
  Run(Lines(1, 2), "b0009");
  EXPECT_EQ(ListDir(Path("out")), (Names{"b0009", "b0010"}));
}

TEST_F(SplitFileTest, OutputNameIsCutIntoItsParts) {
  engine_.SetSplitOutput("/data/out.txt");
  EXPECT_EQ(engine_.SplitDir, TFileName("/data"));
  EXPECT_EQ(engine_.SplitBase, "out");
  // With no trailing digits, the counter defaults to "0001".
  EXPECT_EQ(engine_.SplitCounter, "0001");
  EXPECT_EQ(engine_.SplitExt, ".txt");
  engine_.SetSplitOutput("/data/part07.txt");
  EXPECT_EQ(engine_.SplitBase, "part");
  // A counter's leading zero is kept, so "07" has width two and the next one is "08".
  EXPECT_EQ(engine_.SplitCounter, "07");
}

TEST_F(SplitFileTest, EqualPartsNeverLeaveAnEmptyLastPart) {
  // SplitMode 1 divides the input by bytes into SplitParts parts of near-equal size, instead of by
  // line counts.
  engine_.SplitMode = 1;
  engine_.SplitParts = 3;
  // 9 lines of 7 bytes and one of 8: 71 bytes, limit 23. Every part closes as soon as it holds
  // 23 bytes or more; the last line reaches a limit exactly and must not open a fourth part.
  const std::string text = Lines(1, 9) + "line10\r\n";
  Run(text, "eq.txt");
  std::string joined;
  for (const auto& name : ListDir(Path("out"))) {
    const std::string part = Part(name);
    // No part may be empty, whatever its name.
    EXPECT_FALSE(part.empty()) << name;
    joined += part;
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(ListDir(Path("out")), (Names{"eq0001.txt", "eq0002.txt", "eq0003.txt"}));
  EXPECT_EQ(Part("eq0001.txt"), Lines(1, 4));  // the excess over 23 counts towards the next part
  EXPECT_EQ(Part("eq0002.txt"), Lines(5, 7));
  EXPECT_EQ(Part("eq0003.txt"), Lines(8, 9) + "line10\r\n");
}

TEST_F(SplitFileTest, EqualPartsCountDroppedLinesAndBlocksBoundaries) {
  // Small read blocks so lines span blocks; empty lines count as bytes but are not written.
  engine_.ReadBlockSize = 5;
  engine_.SplitMode = 1;
  engine_.SplitParts = 2;
  std::string text;
  for (int i = 0; i < 20; ++i)
    text += (i % 5 == 0 ? "\r\n" : "") + std::string("addr") + std::to_string(i) + "\n";
  Run(text, "b.txt");
  ASSERT_EQ(ListDir(Path("out")), (Names{"b0001.txt", "b0002.txt"}));
  const std::string first = Part("b0001.txt"), second = Part("b0002.txt");
  // Every line once, in order, with the first part about half of the input.
  std::string expected;
  // The parts hold every non-empty line with a CRLF ending, and the empty lines are gone.
  for (int i = 0; i < 20; ++i) expected += "addr" + std::to_string(i) + "\r\n";
  EXPECT_EQ(first + second, expected);
  // Half of the 138 input bytes is 69, so the first part's written size must lie between 61 and 85
  // bytes.
  EXPECT_GE(first.size(), text.size() / 2 - 8);
  EXPECT_LE(first.size(), text.size() / 2 + 16);
}

TEST_F(SplitFileTest, RandomPartSizesStayWithinBounds) {
  // A fixed seed makes the drawn part sizes repeat from run to run.
  SetFixedRandomSeed(7);
  engine_.SplitMode = 0;
  engine_.SplitMin = 5;
  // With SplitMin above SplitMax, every part except the last must still hold 2 to 5 lines.
  engine_.SplitMax = 2;  // bounds in either order
  Run(Lines(1, 200), "r.txt");
  std::string joined;
  const Names parts = ListDir(Path("out"));
  std::vector<size_t> sizes;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string part = Part(parts[i]);
    joined += part;
    size_t lines = 0;
    for (char c : part) lines += c == '\n';
    sizes.push_back(lines);
    // The last part is skipped because it holds whatever remains, which may be fewer than 2 lines.
    if (i + 1 < parts.size()) {
      EXPECT_GE(lines, 2u);
      EXPECT_LE(lines, 5u);
    }
  }
  EXPECT_EQ(joined, Lines(1, 200));
  // Fails only if every part has the same line count as the first.
  EXPECT_NE(std::count(sizes.begin(), sizes.end(), sizes.front()), static_cast<long>(sizes.size()))
      << "all parts the same size: the bounds were not drawn from";
}

TEST_F(SplitFileTest, PartNamedLikeTheInputIsRefused) {
  engine_.SplitMode = 0;
  engine_.SplitMin = engine_.SplitMax = 3;
  WriteFile(Path("list1.txt"), Lines(1, 5));
  engine_.InputFile = Path("list1.txt");
  // The first part of "list1.txt" would be named "list1.txt" itself. SplitFile throws instead, and
  // the input must stay untouched.
  engine_.SetSplitOutput(Path("list1.txt"));
  EXPECT_THROW(engine_.SplitFile(nullptr, nullptr), EBrenvikError);
  EXPECT_EQ(ReadFile(Path("list1.txt")), Lines(1, 5));
}

TEST_F(SplitFileTest, MissingInputRaisesTheSystemError) {
  engine_.InputFile = Path("missing.txt");
  engine_.SetSplitOutput(Path("out") / "m.txt");
  // A missing input surfaces as EOSError, not as EBrenvikError.
  EXPECT_THROW(engine_.SplitFile(nullptr, nullptr), EOSError);
}

}  // namespace
}  // namespace brenvik
