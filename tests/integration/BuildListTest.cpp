// SPDX-License-Identifier: GPL-3.0-or-later
// The Build E-Mail List action end to end: combinations and their order, output columns, the
// range, splitting into numbered files, over-long lines and the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

class BuildListTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("out"));
    // Unsplit runs write list.txt. Split runs write list1.txt, list2.txt and so on in the same
    // folder.
    engine_.OutputFile = Path("out") / "list.txt";
  }
  // Adds a username file with `content`.
  void AddNames(const std::string& name, const std::string& content, bool column = false) {
    WriteFile(Path(name), content);
    // A true column flag adds that file's raw entry as an extra output column.
    engine_.ListBuild.UserNameFiles.push_back({Path(name), column});
  }
  void Run(const std::string& ending = "Process completed.") {
    engine_.BuildList(nullptr, nullptr);
    // The final message is "Building List:" followed by CRLF and the way the run ended.
    EXPECT_EQ(engine_.Process->Message, "Building List:\r\n" + ending);
  }
  std::string Out(const std::string& name = "list.txt") const { return ReadFile(Path("out") / name); }
};

TEST_F(BuildListTest, EveryNameWithEveryDomainNamesVaryingSlowest) {
  // Names and domains are lowercased, and a bare LF line ending is also read. Bob comes first and
  // pairs with all three domains before ann does.
  AddNames("names.txt", "Bob\r\nann\n");
  engine_.ListBuild.Domains = {"X.com", "y.org", "z.net"};
  Run();
  EXPECT_EQ(Out(), "bob@x.com\r\nbob@y.org\r\nbob@z.net\r\nann@x.com\r\nann@y.org\r\nann@z.net\r\n");
}

TEST_F(BuildListTest, SeveralFilesCombineInOrderWithTheirColumns) {
  AddNames("first.txt", "A\r\nb\r\n", true);
  AddNames("second.txt", "1\r\n2\r\n", false);
  AddNames("last.txt", "S\r\n", true);
  engine_.ListBuild.Domains = {"d.com", "e.com"};
  Run();
  // The username joins one lowercased line from each file. The domain varies slowest, then the
  // files in order, and the columns hold the raw entries A and S of the marked files.
  EXPECT_EQ(Out(),
            "a1s@d.com,A,S\r\na2s@d.com,A,S\r\nb1s@d.com,b,S\r\nb2s@d.com,b,S\r\n"
            "a1s@e.com,A,S\r\na2s@e.com,A,S\r\nb1s@e.com,b,S\r\nb2s@e.com,b,S\r\n");

  // Two files: the first is loaded, the second streamed (outermost).
  engine_.ListBuild.UserNameFiles.pop_back();
  engine_.ListBuild.UserNameFiles[1].OutputColumn = true;
  engine_.ListBuild.Domains = {"d.com"};
  Run();
  // Here the second file varies slowest, which gives a1, b1, a2, b2.
  EXPECT_EQ(Out(), "a1@d.com,A,1\r\nb1@d.com,b,1\r\na2@d.com,A,2\r\nb2@d.com,b,2\r\n");
}

TEST_F(BuildListTest, RangeAndSplitIntoNumberedFiles) {
  AddNames("names.txt", "n1\r\nn2\r\nn3\r\nn4\r\nn5\r\n");
  engine_.ListBuild.Domains = {"a.com", "b.com"};
  engine_.ListBuild.RangeFrom = 3;
  engine_.ListBuild.RangeTo = 8;
  Run();
  EXPECT_EQ(Out(), "n2@a.com\r\nn2@b.com\r\nn3@a.com\r\nn3@b.com\r\nn4@a.com\r\nn4@b.com\r\n");

  // Six lines in files of four each: list1 gets four and list2 gets the remaining two.
  engine_.ListBuild.SplitLines = 4;
  Run();
  EXPECT_EQ(Out("list1.txt"), "n2@a.com\r\nn2@b.com\r\nn3@a.com\r\nn3@b.com\r\n");
  EXPECT_EQ(Out("list2.txt"), "n4@a.com\r\nn4@b.com\r\n");
  // Exactly full: no empty third file.
  engine_.ListBuild.RangeFrom = 0;
  Run();
  // Numbered files written again are kept as .bak copies, and list.txt remains from the first run.
  EXPECT_EQ(ListDir(Path("out")), (Names{"list.txt", "list1.bak", "list1.txt", "list2.bak", "list2.txt"}));
  EXPECT_EQ(Out("list2.txt"), "n3@a.com\r\nn3@b.com\r\nn4@a.com\r\nn4@b.com\r\n");
}

TEST_F(BuildListTest, LinesLongerThanTheLimitAreSkippedUncounted) {
  AddNames("names.txt", "ab\r\naveryverylongname\r\ncd\r\nef\r\n");
  engine_.ListBuild.Domains = {"x.com"};
  engine_.MaxLineLength = 12;
  engine_.ListBuild.RangeFrom = 2;
  Run();
  EXPECT_EQ(Out(), "cd@x.com\r\nef@x.com\r\n");
}

TEST_F(BuildListTest, StopKeepsEveryPreviousOutput) {
  std::string names;
  for (int i = 0; i < 300; ++i) names += "user" + std::to_string(i) + "\r\n";
  AddNames("names.txt", names);
  engine_.ListBuild.Domains = {"x.com", "y.com"};
  engine_.ListBuild.SplitLines = 100;
  WriteFile(Path("out") / "list1.txt", "old\r\n");
  // A small read block makes progress reports frequent, so the tenth "Build List..." report comes
  // while names are still being read.
  engine_.ReadBlockSize = 256;
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    if (process.Message.find("Build List...") != std::string::npos && ++calls == 10) process.Terminate(true);
  };
  Run("Process terminated.");
  // The run stops before anything new is left behind, and the list1.txt that was already there
  // keeps its old content.
  EXPECT_EQ(ListDir(Path("out")), (Names{"list1.txt"}));
  EXPECT_EQ(Out("list1.txt"), "old\r\n");
}

}  // namespace
}  // namespace brenvik
