// SPDX-License-Identifier: GPL-3.0-or-later
// The Filter Addresses action end to end: keep and remove mode with strings, expressions,
// endings and domain files; both outputs, backups, threads, the strings file, refusals and stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

// Each test writes data/in.txt, runs FilterAddresses through Run, and compares the message and the
// files.
class FilterAddressesTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    // The data subfolder must exist before any WriteFile or Data path is used.
    std::filesystem::create_directories(Path("data"));
    engine_.InputFile = Data("in.txt");
    engine_.OutputFile = Data("out.txt");
  }
  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  // The TEMP check runs after every completed call, so each pass, including a stopped one, must
  // delete its work files. When FilterAddresses throws, the check is skipped.
  std::string Run() {
    engine_.FilterAddresses(nullptr, nullptr);
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "work files left behind";
    return engine_.Process->Message;
  }
};

TEST_F(FilterAddressesTest, KeepAndRemoveModeWriteBothFilesWithBackups) {
  engine_.MaxLineLength = 40;
  // The address is 3 + 40 + 6 = 49 characters, longer than MaxLineLength 40.
  const std::string tooLong = "joe" + std::string(40, 'x') + "@a.com";
  // Lines are separated by CR LF, by an empty line, by LF and by a lone CR, and the last line has
  // no terminator. The output below is all CR LF.
  WriteFile(Data("in.txt"), "joe@a.com\r\n\r\nann@b.org\n" + tooLong + "\rJOE@c.net\r\nbob@mail.example.com");
  WriteFile(Data("out.txt"), "old\r\n");
  engine_.RemovedFile = Data("removed.txt");
  engine_.Filter.Patterns = {"^joe", "/\\.org$/"};
  engine_.Filter.Endings = {"example.com"};

  EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"joe@a.com", "ann@b.org", "JOE@c.net", "bob@mail.example.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), "") << "empty and over-long lines go to neither file";
  EXPECT_EQ(ReadFile(Data("out.bak")), "old\r\n");

  engine_.Filter.RemoveMode = true;
  engine_.Filter.Patterns = {"^joe@a.com$"};
  engine_.Filter.Endings.clear();
  engine_.RemoveBackupFiles = true;
  // The backup from the first run is deleted first, so the directory listing below shows whether
  // this run left a .bak.
  std::filesystem::remove(Data("out.bak"));
  EXPECT_EQ(Run(), "Filter Addresses:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"ann@b.org", "JOE@c.net", "bob@mail.example.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"joe@a.com"}));
  EXPECT_EQ(ListDir(Path("data")), (Names{"in.txt", "out.txt", "removed.txt"}));
}

// Many blocks, lines split across them, several matching threads: the output keeps the input
// order and equals the single-threaded result.
TEST_F(FilterAddressesTest, ThreadsKeepTheInputOrder) {
  // Lines of about 18 characters with 256-byte blocks give many blocks, and most block ends cut a
  // line in two.
  engine_.ReadBlockSize = 256;
  std::vector<std::string> lines, kept;
  for (int i = 0; i < 3000; ++i) {
    // Every 7th line (i = 0, 7, ..., 2996) is on keep.com, which is 429 kept lines.
    lines.push_back("user" + std::to_string(i) + (i % 7 == 0 ? "@keep.com" : "@other.com"));
    if (i % 7 == 0) kept.push_back(lines.back());
  }
  WriteFile(Data("in.txt"), Crlf(lines));
  engine_.Filter.Patterns = {"@keep.com$"};
  for (int threads : {1, 2, 5}) {
    engine_.Filter.Threads = threads;
    EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess completed.");
    EXPECT_EQ(ReadFile(Data("out.txt")), Crlf(kept)) << threads << " threads";
  }
}

// Domain files: whole domains with '@', subdomains with '.', columns appended, and keys that
// a forward-only scan of the reversed-sorted domain file would miss.
TEST_F(FilterAddressesTest, DomainFilesMatchEveryKeyAndAppendColumns) {
  WriteFile(Data("in.txt"), Crlf({"b.com", "v@b.com", "u@-b.com", "w@c.b.com", "x@ab.com"}));
  WriteFile(Data("doms1.txt"), Crlf({"a.b.com"}));
  WriteFile(Data("doms2.txt"), Crlf({"b.com"}));
  engine_.Filter.DomainFiles = {Data("doms1.txt"), Data("doms2.txt")};
  engine_.RemovedFile = Data("removed.txt");
  EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"v@b.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"b.com", "u@-b.com", "w@c.b.com", "x@ab.com"}));

  engine_.Filter.DotBoundary = true;
  EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"v@b.com", "w@c.b.com"}));

  // Keep mode, multi-column, columns of the domain line appended.
  WriteFile(Data("in.txt"), Crlf({"Joe,joe@b.com,1", "Ann,ann@z.com,2", "Bob,bob@a.b.com,3"}));
  WriteFile(Data("doms1.txt"), Crlf({"b.com,MX1,good", "a.b.com\tsub"}));
  engine_.Filter.DomainFiles = {Data("doms1.txt")};
  engine_.Filter.DotBoundary = false;
  engine_.Filter.MultiColumn = true;
  engine_.Filter.AppendDomainColumns = true;
  EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"Joe,joe@b.com,1,MX1,good", "Bob,bob@a.b.com,3\tsub"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"Ann,ann@z.com,2"}));
}

TEST_F(FilterAddressesTest, StringsFileIsSearchedAndAnUnterminatedExpressionIsRefused) {
  WriteFile(Data("in.txt"), Crlf({"a@x.com", "b@y.com", "c/d@z.com"}));
  WriteFile(Data("strings.txt"), Crlf({"@y.", "//d@"}));
  engine_.FilterStringsFile = Data("strings.txt");
  engine_.Filter.Patterns = {"^a@"};
  EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"a@x.com", "b@y.com", "c/d@z.com"}));

  // "/y" opens an expression with no closing slash. The run throws before out.txt is replaced, so
  // the previous run's output stays.
  WriteFile(Data("strings.txt"), Crlf({"/y"}));
  try {
    Run();
    ADD_FAILURE() << "the entry /y was accepted";
  } catch (const EBrenvikError& error) {
    EXPECT_STREQ(error.what(), "No ending symbol found: /");
  }
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"a@x.com", "b@y.com", "c/d@z.com"})) << "output untouched";
}

TEST_F(FilterAddressesTest, StopRestoresBothOutputs) {
  engine_.ReadBlockSize = 256;
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) lines.push_back("u" + std::to_string(i) + "@x.com");
  WriteFile(Data("in.txt"), Crlf(lines));
  WriteFile(Data("out.txt"), "old output\r\n");
  WriteFile(Data("removed.txt"), "old removed\r\n");
  engine_.RemovedFile = Data("removed.txt");
  // "1" matches every address whose number contains a 1, so both outputs get lines.
  engine_.Filter.Patterns = {"1"};
  engine_.Filter.Threads = 2;
  int blocks = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    // The third "Keeping..." progress call stops the run while blocks are still being processed.
    if (process.Message.find("Keeping...") != std::string::npos && ++blocks == 3) process.Terminate(true);
  };
  EXPECT_EQ(Run(), "Keep Addresses:\r\nProcess terminated.");
  EXPECT_EQ(ReadFile(Data("out.txt")), "old output\r\n");
  EXPECT_EQ(ReadFile(Data("removed.txt")), "old removed\r\n");
  // No backup or work file remains in data after the restore.
  EXPECT_EQ(ListDir(Path("data")), (Names{"in.txt", "out.txt", "removed.txt"}));
}

}  // namespace
}  // namespace brenvik
