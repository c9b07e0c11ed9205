// SPDX-License-Identifier: GPL-3.0-or-later
// The Merge E-Mail Lists action end to end on fixture files: master, new-lines output, backups
// and work files compared after every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::FixturePath;
using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

class MergeListsTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("data"));
    // Every test starts from duplicate mode 1, the mode under which the first test expects each
    // new line only once; the multi-column tests set their own mode.
    engine_.DuplicateMode = 1;
  }
  // All list files live under data, so ListDir on it shows exactly which outputs and backups a run
  // left.
  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  // Copies a fixture into the data folder and returns its path there.
  std::filesystem::path Copy(std::string_view fixture) {
    const auto target = Data(fixture);
    // copy_file with default options fails when the target exists, so each fixture can be copied
    // only once per test.
    std::filesystem::copy_file(FixturePath(std::string("merge/") + std::string(fixture)), target);
    return target;
  }
  // Only appends to the engine's input list; tests that run more than once clear InputFiles
  // themselves.
  void AddNew(const std::filesystem::path& name) { engine_.InputFiles.push_back({name, false}); }
  void Run() {
    // Both arguments are null, and every test reads the files right after this returns, so the
    // whole merge and its clean-up must finish inside the call.
    engine_.MergeLists(nullptr, nullptr);
    // Checked after every run, stopped ones included: the engine's work folder must be empty.
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "work files left behind";
  }
};

TEST_F(MergeListsTest, NoMasterNamedWritesTheDistinctNewLinesOnly) {
  // No MasterFile is set, so the distinct lines of both inputs go only to out.txt.
  AddNew(Copy("new1.txt"));
  AddNew(Copy("new2.txt"));
  engine_.RemoveBackupFiles = true;
  engine_.OutputFile = Data("out.txt");
  Run();
  EXPECT_EQ(engine_.Process->Message, "Merge E-Mail Lists:\r\nProcess completed.");
  // new1 sorts to b, c, d, so e can only have come from new2.
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"b@x.com", "c@x.com", "d@x.com", "e@x.com"}));
  EXPECT_EQ(ReadFile(Data("new1.txt")), Crlf({"b@x.com", "c@x.com", "d@x.com"})) << "sorted in place first";
  // RemoveBackupFiles is set, so the in-place sorts of the inputs leave no .bak beside them.
  EXPECT_EQ(ListDir(Path("data")), (Names{"new1.txt", "new2.txt", "out.txt"}));
}

TEST_F(MergeListsTest, MissingMasterIsCreatedAndReceivesTheNewLines) {
  AddNew(Copy("new1.txt"));
  // The master path does not exist yet; it is taken as empty, so every line of new1 is new and
  // master and output end up identical.
  engine_.MasterFile = Data("master.txt");
  engine_.OutputFile = Data("out.txt");
  Run();
  const std::string expected = Crlf({"b@x.com", "c@x.com", "d@x.com"});
  EXPECT_EQ(ReadFile(Data("master.txt")), expected);
  EXPECT_EQ(ReadFile(Data("out.txt")), expected);
}

TEST_F(MergeListsTest, LinesAlreadyInTheMasterAreNotNewAndNewLinesAreReportedOnce) {
  const auto master = Copy("master.txt");
  const std::string original = ReadFile(master);
  AddNew(Copy("new1.txt"));
  AddNew(Copy("new2.txt"));
  engine_.MasterFile = master;
  engine_.OutputFile = Data("out.txt");
  // An output already exists so the test can see it moved to out.bak rather than overwritten or
  // appended to.
  WriteFile(Data("out.txt"), "previous\r\n");
  Run();
  EXPECT_EQ(ReadFile(master), Crlf({"a@x.com", "b@x.com", "c@x.com", "d@x.com", "e@x.com"}));
  // The master ends with a to e but only b, d and e are reported, so a and c were already in it;
  // c, though in new1, is not new.
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"b@x.com", "d@x.com", "e@x.com"}));
  EXPECT_EQ(ReadFile(Data("master.bak")), original) << "the sort keeps the old master";
  EXPECT_EQ(ReadFile(Data("out.bak")), "previous\r\n");
  // Without RemoveBackupFiles every rewritten file keeps a .bak: the master, both inputs after
  // their in-place sorts, and the output.
  EXPECT_EQ(ListDir(Path("data")), (Names{"master.bak", "master.txt", "new1.bak", "new1.txt", "new2.bak",
                                          "new2.txt", "out.bak", "out.txt"}));
}

TEST_F(MergeListsTest, ManyNewFilesNeedSeveralPassesButEachNewLineIsReportedOnce) {
  WriteFile(Data("master.txt"), Crlf({"m@x.com"}));
  // i / 2 pairs the files: 0 and 1 share shared0, 2 and 3 shared1, 4 and 5 shared2, and 6 alone
  // has shared3, giving 7 own plus 4 shared new lines.
  for (int i = 0; i < 7; ++i) {
    const auto name = Data("n" + std::to_string(i) + ".txt");
    // Every (sorted) file holds the master's line, its own line and a line shared with a
    // neighbour.
    WriteFile(name, Crlf({"m@x.com", "own" + std::to_string(i) + "@x.com",
                          "shared" + std::to_string(i / 2) + "@x.com"}));
    AddNew(name);
  }
  engine_.MasterFile = Data("master.txt");
  engine_.OutputFile = Data("out.txt");
  // The files are already written in sorted order (m before own before shared), so both sorts are
  // off and the files are read as they stand.
  engine_.SortInputFiles = false;
  engine_.SortMasterFile = false;
  engine_.RemoveBackupFiles = true;
  Run();
  const Names added{"own0@x.com",    "own1@x.com",    "own2@x.com",   "own3@x.com",
                    "own4@x.com",    "own5@x.com",    "own6@x.com",   "shared0@x.com",
                    "shared1@x.com", "shared2@x.com", "shared3@x.com"};
  Names master = added;
  master.insert(master.begin(), "m@x.com");
  EXPECT_EQ(ReadFile(Data("master.txt")), Crlf(master));
  std::string out = ReadFile(Data("out.txt"));
  // The passes report in their own order; every new line exactly once.
  for (const auto& line : added) {
    const auto first = out.find(line + "\r\n");
    ASSERT_NE(first, std::string::npos) << line;
    // A second search starting one past the first hit finds any repeat of the same line.
    EXPECT_EQ(out.find(line + "\r\n", first + 1), std::string::npos) << line << " reported twice";
  }
  // Each line is present once and the size equals the eleven lines alone, so the output holds
  // nothing else.
  EXPECT_EQ(out.size(), Crlf(added).size());
}

// Multi-column rows with one address and different further fields, under each duplicate mode.
TEST_F(MergeListsTest, DuplicateModesWithMultiColumn) {
  struct TCase {
    uint8_t Mode;
    bool MultiColumn;
    std::string Master, Output;
  };
  // The master is a,m and the new rows repeat address a. Mode 1 adds only b's row, as a already
  // has a row; mode 2 keeps each distinct whole line; mode 3 folds a's further fields into one row
  // a,n,2,m. In modes 2 and 3 the output lists a,n,2, a,n and b,n, so the repeated a,n and the
  // master's a,m are not reported.
  const TCase cases[] = {
      {1, true, Crlf({"a@x.com,m", "b@x.com,n"}), Crlf({"b@x.com,n"})},
      {2, true, Crlf({"a@x.com,n,2", "a@x.com,m", "a@x.com,n", "b@x.com,n"}),
       Crlf({"a@x.com,n,2", "a@x.com,n", "b@x.com,n"})},
      {3, true, Crlf({"a@x.com,n,2,m", "b@x.com,n"}), Crlf({"a@x.com,n,2", "a@x.com,n", "b@x.com,n"})},
      // Without multi-column, joining is off and whole lines are compared.
      {3, false, Crlf({"a@x.com,m", "a@x.com,n", "a@x.com,n,2", "b@x.com,n"}),
       Crlf({"a@x.com,n", "a@x.com,n,2", "b@x.com,n"})},
  };
  for (const auto& c : cases) {
    // Master and input are rewritten each time so the cases do not see each other's results.
    WriteFile(Data("master.txt"), Crlf({"a@x.com,m"}));
    WriteFile(Data("new.txt"), Crlf({"a@x.com,n", "b@x.com,n", "a@x.com,m", "a@x.com,n,2", "a@x.com,n"}));
    // Cleared first, as AddNew only appends.
    engine_.InputFiles.clear();
    AddNew(Data("new.txt"));
    engine_.MasterFile = Data("master.txt");
    engine_.OutputFile = Data("out.txt");
    engine_.DuplicateMode = c.Mode;
    engine_.MultiColumn = c.MultiColumn;
    engine_.RemoveBackupFiles = true;
    Run();
    const std::string label = "mode " + std::to_string(c.Mode) + (c.MultiColumn ? " multi" : "");
    EXPECT_EQ(ReadFile(Data("master.txt")), c.Master) << label;
    EXPECT_EQ(ReadFile(Data("out.txt")), c.Output) << label;
    // With RemoveBackupFiles no .bak or other file stays in data.
    EXPECT_EQ(ListDir(Path("data")), (Names{"master.txt", "new.txt", "out.txt"})) << label;
  }
}

TEST_F(MergeListsTest, JoinRowsByEmailFoldsRowsAndSwapsTheMasterThroughBk2) {
  // No OutputFile is set here, so only the joined master is checked.
  const auto master = Copy("multi_master.txt");
  AddNew(Copy("multi_new.txt"));
  engine_.MasterFile = master;
  engine_.DuplicateMode = 3;
  engine_.MultiColumn = true;
  engine_.RemoveBackupFiles = true;
  Run();
  EXPECT_EQ(engine_.Process->Message, "Merge E-Mail Lists:\r\nProcess completed.");
  // 1,2 + 2,3 -> 1,2,3; 1,1 -> 1; the tab-separated (longer, so first) row comes out with commas.
  EXPECT_EQ(ReadFile(master), Crlf({"a@x.com,1,2,3", "b@x.com,1", "c@x.com,5,6", "z@x.com,m"}));
  EXPECT_EQ(ListDir(Path("data")), (Names{"multi_master.txt", "multi_new.txt"})) << "no .bk2 remains";
}

TEST_F(MergeListsTest, CustomDelimitersAreReadAsCommasWhileSortingTheNewFiles) {
  // The rows use ';' and ':' after the address and are out of order.
  WriteFile(Data("new.txt"), Crlf({"b@x.com;Bob", "a@x.com:Ann"}));
  AddNew(Data("new.txt"));
  engine_.MasterFile = Data("master.txt");
  engine_.CustomDelimiters = ",;:";
  engine_.MultiColumn = true;
  engine_.RemoveBackupFiles = true;
  Run();
  // The in-place sort of the input rewrote both separators as commas, and the master received
  // those rewritten rows.
  EXPECT_EQ(ReadFile(Data("master.txt")), Crlf({"a@x.com,Ann", "b@x.com,Bob"}));
  EXPECT_EQ(ReadFile(Data("new.txt")), Crlf({"a@x.com,Ann", "b@x.com,Bob"}));

  // Not sorted first: the delimiters have no effect.
  WriteFile(Data("new.txt"), Crlf({"c@x.com;Cy"}));
  // Master and CustomDelimiters carry over from the first run; only the input is replaced and its
  // sort turned off.
  engine_.SortInputFiles = false;
  Run();
  // c's row is added with its ';' intact, after the rows already in the master.
  EXPECT_EQ(ReadFile(Data("master.txt")), Crlf({"a@x.com,Ann", "b@x.com,Bob", "c@x.com;Cy"}));
}

// A stop in each phase: the master and the new-lines output stay as they were when the phase
// began, and no work file remains. The inputs are sorted already, so their in-place sorts change
// nothing; a stop while joining leaves the merged master unjoined.
TEST_F(MergeListsTest, StopInEachPhaseLeavesMasterAndOutputAsTheyWere) {
  const std::string master = Crlf({"a@x.com,1", "c@x.com,3"});
  const std::string fresh = Crlf({"a@x.com,2", "b@x.com,2"});
  const std::string merged = Crlf({"a@x.com,1", "a@x.com,2", "b@x.com,2", "c@x.com,3"});
  struct TCase {
    const char* Phase;  // null: no stop
    std::string Master, Output;
  };
  // Each Phase is a fragment of the message that opens that phase; the quote and line break in
  // "new.txt\"\r\nSorting" tie it to the sort of new.txt, not of the master. At the join the
  // output already holds the new lines.
  const TCase cases[] = {
      {"new.txt\"\r\nSorting", master, "old output\r\n"},
      {"master.txt\"\r\nSorting", master, "old output\r\n"},
      {"Merging Files", master, "old output\r\n"},
      {"Joining rows", merged, fresh},
      {nullptr, Crlf({"a@x.com,1,2", "b@x.com,2", "c@x.com,3"}), fresh},
  };
  for (const auto& c : cases) {
    const std::string label = c.Phase ? c.Phase : "no stop";
    WriteFile(Data("master.txt"), master);
    WriteFile(Data("new.txt"), fresh);
    WriteFile(Data("out.txt"), "old output\r\n");
    engine_.InputFiles.clear();
    AddNew(Data("new.txt"));
    engine_.MasterFile = Data("master.txt");
    engine_.OutputFile = Data("out.txt");
    engine_.DuplicateMode = 3;
    engine_.MultiColumn = true;
    engine_.RemoveBackupFiles = true;
    bool stopped = false;
    // Terminates from inside the message callback as soon as a message contains the phase text;
    // stopped records that the text was seen.
    engine_.Process->OnMessage = [&](TMLProcess& process) {
      if (c.Phase && process.Message.find(c.Phase) != std::string::npos) {
        process.Terminate(true);
        stopped = true;
      }
    };
    Run();
    // Ensures each stop really happened in the named phase, not merely that the files match.
    EXPECT_EQ(stopped, c.Phase != nullptr) << label;
    EXPECT_EQ(engine_.Process->Message, c.Phase ? "Merge E-Mail Lists:\r\nProcess terminated."
                                                : "Merge E-Mail Lists:\r\nProcess completed.")
        << label;
    EXPECT_EQ(ReadFile(Data("master.txt")), c.Master) << label;
    EXPECT_EQ(ReadFile(Data("out.txt")), c.Output) << label;
    EXPECT_EQ(ListDir(Path("data")), (Names{"master.txt", "new.txt", "out.txt"})) << label;
  }
}

}  // namespace
}  // namespace brenvik
