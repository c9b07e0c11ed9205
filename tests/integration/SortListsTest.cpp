// SPDX-License-Identifier: GPL-3.0-or-later
// The Sort Lists action end to end: fixture files in, result files (and backups) compared byte
// for byte, no work files left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::FixturePath;
using test::ListDir;
using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;
using Names = std::vector<std::string>;

// Fixture that copies fixtures from "sortlists/" into data/, runs SortLists and compares the
// results byte for byte with expected fixture files.
class SortListsTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("data"));
  }

  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  // Copies a fixture into the data folder and lists it as an input.
  std::filesystem::path AddInput(std::string_view fixture) {
    const auto target = Data(fixture);
    // copy_file without overwrite throws if the target exists, so each test adds a given fixture
    // only once.
    std::filesystem::copy_file(FixturePath(std::string("sortlists/") + std::string(fixture)), target);
    engine_.InputFiles.push_back({target, false});
    return target;
  }
  std::string Fixture(std::string_view name) const {
    return ReadFile(FixturePath(std::string("sortlists/") + std::string(name)));
  }
  // Runs the action; the page's settings: "Remove Duplicates", "Count Duplicates".
  void Run(bool removeDuplicates, bool countDuplicates) {
    // Mapping: (remove, count) = (true, true) gives DuplicateMode 0 and CountDuplicatesMode 2;
    // (false, true) gives 0 and 1; without counting, DuplicateMode is 1 or 0 and counting is off.
    if (countDuplicates) {
      engine_.DuplicateMode = 0;
      engine_.CountDuplicatesMode = removeDuplicates ? 2 : 1;
    } else {
      engine_.DuplicateMode = removeDuplicates ? 1 : 0;
      engine_.CountDuplicatesMode = 0;
    }
    engine_.SortLists(nullptr, nullptr);
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "work files left behind";
  }
};

TEST_F(SortListsTest, InPlaceRemovesDuplicatesAndKeepsBackup) {
  const auto list = AddInput("list.txt");
  Run(true, false);
  EXPECT_EQ(engine_.Process->Message, "Sort Lists:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(list), Fixture("list.sorted-unique.txt"));
  EXPECT_EQ(ReadFile(Data("list.bak")), Fixture("list.txt"));
  EXPECT_EQ(ListDir(Path("data")), (Names{"list.bak", "list.txt"}));

  // With Remove Backup Files no backup remains (the old one is replaced through ".$$$").
  std::filesystem::remove(Data("list.bak"));
  WriteFile(list, Fixture("list.txt"));
  engine_.RemoveBackupFiles = true;
  Run(true, false);
  EXPECT_EQ(ReadFile(list), Fixture("list.sorted-unique.txt"));
  EXPECT_EQ(ListDir(Path("data")), (Names{"list.txt"}));
}

TEST_F(SortListsTest, EmptyInputIsLeftAloneWithoutBackup) {
  // An empty input must be left as it is: no backup and no rewrite.
  WriteFile(Data("empty.txt"), "");
  engine_.InputFiles.push_back({Data("empty.txt"), false});
  Run(true, false);
  EXPECT_EQ(engine_.Process->Message, "Sort Lists:\r\nProcess completed.");
  EXPECT_EQ(ListDir(Path("data")), (Names{"empty.txt"}));
}

TEST_F(SortListsTest, OutputFileMergesSortedInputs) {
  AddInput("list.txt");
  AddInput("xxy.txt");
  engine_.OutputFile = Data("out.txt");
  Run(true, false);
  // Byte order puts the empty line first and "Bob" before lowercase names; duplicates across both
  // inputs are merged away.
  EXPECT_EQ(ReadFile(Data("out.txt")),
            "\r\nBob@example.org\r\nalice@example.com\r\nbob@example.org\r\ncarol@example.com\r\n"
            "dave@example.net\r\nx\r\ny\r\n");
  EXPECT_EQ(ReadFile(Data("list.txt")), Fixture("list.txt")) << "inputs stay as they are";
  EXPECT_EQ(ReadFile(Data("xxy.txt")), Fixture("xxy.txt"));
  EXPECT_EQ(ListDir(Path("data")), (Names{"list.txt", "out.txt", "xxy.txt"}));
}

TEST_F(SortListsTest, CountDuplicatesWritesCountsInPlace) {
  const auto list = AddInput("xxy.txt");
  Run(true, true);  // Remove Duplicates on: one line per group
  // Default format is count, delimiter, line: x occurs twice and y once.
  EXPECT_EQ(ReadFile(list), "2,x\r\n1,y\r\n");
  EXPECT_EQ(ReadFile(Data("xxy.bak")), Fixture("xxy.txt")) << "the sort's backup";

  // Remove Duplicates off: every line of a group, here with count and percentage behind it.
  WriteFile(list, Fixture("xxy.txt"));
  engine_.CountFormat = 2;
  engine_.Delimiter = ';';
  Run(false, true);
  // CountFormat 2 gives line;count;percentage, and x's share is 2 of 3 lines = 66.67%, repeated on
  // each x line because duplicates stay.
  EXPECT_EQ(ReadFile(list), "x;2;66.67%\r\nx;2;66.67%\r\ny;1;33.33%\r\n");
  EXPECT_EQ(ListDir(Path("data")), (Names{"xxy.bak", "xxy.txt"}));
}

TEST_F(SortListsTest, CountDuplicatesIntoOutputFile) {
  AddInput("xxy.txt");
  AddInput("list.txt");
  engine_.OutputFile = Data("counts.txt");
  engine_.CountFormat = 1;
  Run(true, true);
  // CountFormat 1 puts the count after the line; the counts are merged over both inputs.
  EXPECT_EQ(ReadFile(Data("counts.txt")),
            "Bob@example.org,1\r\nalice@example.com,2\r\nbob@example.org,1\r\ncarol@example.com,1\r\n"
            "dave@example.net,1\r\nx,2\r\ny,1\r\n")
      << "Count Duplicates reads with the block reader's line assembly: the empty line is skipped";
  EXPECT_EQ(ListDir(Path("data")), (Names{"counts.txt", "list.txt", "xxy.txt"}));
}

TEST_F(SortListsTest, SortByDomainMultiColumnKeepsFirstRowOfEachAddress) {
  const auto list = AddInput("people.csv");
  engine_.SortByDomain = true;
  engine_.MultiColumn = true;
  engine_.RemoveBackupFiles = true;
  Run(true, false);
  EXPECT_EQ(ReadFile(list), Fixture("people.by-domain-unique.csv"));
  EXPECT_EQ(ListDir(Path("data")), (Names{"people.csv"}));
}

TEST_F(SortListsTest, SortByColumnAndHeader) {
  // The input uses bare LF endings and has a row with an empty second field and a row with no
  // second column.
  WriteFile(Data("table.csv"), "name,zip\nb,20\na,10\nc,\nd\n");
  engine_.InputFiles.push_back({Data("table.csv"), false});
  engine_.MultiColumn = true;
  engine_.SortByColumn = 2;
  engine_.KeepHeaders = true;
  engine_.RemoveBackupFiles = true;
  Run(false, false);
  // The header stays first; the empty zip "c," sorts before 10 and 20, the row "d" with no second
  // column comes last, and the line endings become CRLF.
  EXPECT_EQ(ReadFile(Data("table.csv")), "name,zip\r\nc,\r\na,10\r\nb,20\r\nd\r\n");
}

TEST_F(SortListsTest, StopLeavesInputAndNoWorkFiles) {
  std::string content;
  // 7919 and 3000 share no factor, so i*7919 mod 3000 visits each value from 0 to 2999 once: 3000
  // distinct, unsorted lines.
  for (int i = 0; i < 3000; ++i) content += "user" + std::to_string((i * 7919) % 3000) + "@example.com\n";
  WriteFile(Data("big.txt"), content);
  engine_.InputFiles.push_back({Data("big.txt"), false});
  engine_.MaxLinesForSort = 100;  // 30 runs: a merge phase follows
  for (const char* phase : {"Phase 1/2", "Phase 2/2"}) {
    int calls = 0;
    engine_.Process->OnProgress = [&](TMLProcess& process) {
      // Stops on the second progress message of the phase, so the stop lands inside it rather than
      // at its start.
      if (process.Message.find(phase) != std::string::npos && ++calls == 2) process.Terminate(true);
    };
    Run(true, false);
    EXPECT_EQ(engine_.Process->Message, "Sort Lists:\r\nProcess terminated.") << phase;
    EXPECT_EQ(ReadFile(Data("big.txt")), content) << phase;
    // The input is unchanged and neither a backup nor a run file remains in data/.
    EXPECT_EQ(ListDir(Path("data")), (Names{"big.txt"})) << phase;
  }
  // With an output file the sorted copies are removed as well.
  engine_.OutputFile = Data("out.txt");
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    if (process.Message.find("Phase 2/2") != std::string::npos && ++calls == 2) process.Terminate(true);
  };
  Run(true, false);
  EXPECT_EQ(ListDir(Path("data")), (Names{"big.txt"}));
}

}  // namespace
}  // namespace brenvik
