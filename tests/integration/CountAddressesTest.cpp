// SPDX-License-Identifier: GPL-3.0-or-later
// Count Addresses and Count Addresses (Into File) end to end on small fixture files.
#include <gtest/gtest.h>

#include <filesystem>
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

// Mixed line ends (CR LF, bare LF, bare CR, an empty line), a domain in two letter cases, a line
// without "@", a line over the maximum length and a last line without line end.
const std::string kMixedList = "ann@Example.com\r\nbob@gmail.com\nno address\rcarl@example.COM\r\n\r\n" +
                               std::string(60, 'x') + "@long.com\ndora@gmail.com\r\neve@aol.com";

class CountAddressesTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    engine_.MaxLineLength = 40;
    std::filesystem::create_directories(Path("lists"));
  }
  // A file of the folder the lists and results are in.
  std::filesystem::path List(const std::string& name) const { return Path("lists") / name; }
  void AddInput(const std::string& name, const std::string& content) {
    WriteFile(List(name), content);
    engine_.InputFiles.push_back(TInputFile{List(name), false});
  }
  void Count() {
    engine_.CountAddresses(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Count Addresses:\r\nProcess completed.");
  }
  void CountIntoFile() {
    engine_.OutputFile = List("count.csv");
    engine_.CountAddressesIntoFile(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Count Addresses (Into File):\r\nProcess completed.");
  }
  Names Files() const { return ListDir(Path("lists")); }
};

TEST_F(CountAddressesTest, AddressesPerDomainWithoutRegardToCase) {
  AddInput("a.txt", kMixedList);
  AddInput("b.txt", "fred@AOL.com\r\n");
  // Whole views, and views that split lines, line ends and the over-long line.
  for (const size_t blockSize : {size_t{65536}, size_t{5}}) {
    engine_.ReadBlockSize = blockSize;
    Count();
    const TCountResults& r = engine_.CountResults;
    EXPECT_TRUE(r.AddressMode);
    EXPECT_EQ(r.Rows, (Names{"aol.com\t2\t33.33%", "Example.com\t2\t33.33%", "gmail.com\t2\t33.33%"}));
    EXPECT_EQ(r.Total, 6u);
    EXPECT_EQ(r.DomainCount, 3u);
    EXPECT_EQ(r.FileLines, (std::vector<int64_t>{7, 1}));  // the empty line is no line
    EXPECT_EQ(r.TooLong, 1u);
    EXPECT_EQ(r.NoAt, 1u);
  }
}

TEST_F(CountAddressesTest, SortByNumberListedDomainsAndLineMode) {
  AddInput("a.txt", kMixedList + "\r\nzed@gmail.com\r\nx@mail.example.com\r\n");
  engine_.Count.SortByNumber = true;
  Count();
  EXPECT_EQ(engine_.CountResults.Rows, (Names{"gmail.com\t3\t42.86%", "Example.com\t2\t28.57%",
                                              "aol.com\t1\t14.29%", "mail.example.com\t1\t14.29%"}));

  // Only addresses ending with a listed entry (letter case ignored) count.
  engine_.Count.CountMode = 1;
  engine_.Count.Domains = {"@EXAMPLE.com", "aol.com"};
  engine_.Count.SortByNumber = false;
  Count();
  EXPECT_EQ(engine_.CountResults.Rows, (Names{"aol.com\t1\t33.33%", "Example.com\t2\t66.67%"}));
  EXPECT_EQ(engine_.CountResults.NoAt, 1u);

  engine_.Count.CountMode = 0;
  Count();
  const TCountResults& r = engine_.CountResults;
  EXPECT_FALSE(r.AddressMode);
  EXPECT_TRUE(r.Rows.empty());
  EXPECT_EQ(r.FileLines, (std::vector<int64_t>{9}));
  EXPECT_EQ(r.Total, 9u);
  EXPECT_EQ(r.NoAt, 0u);
}

TEST_F(CountAddressesTest, NoAddressesLeaveAnEmptyTable) {
  AddInput("a.txt", "nothing\r\nhere\r\n");
  AddInput("empty.txt", "");
  AddInput("long.txt", std::string(50, 'y') + "@z.com");  // over-long, without line end
  Count();
  const TCountResults& r = engine_.CountResults;
  EXPECT_TRUE(r.Rows.empty());
  EXPECT_EQ(r.Total, 0u);
  EXPECT_EQ(r.FileLines, (std::vector<int64_t>{2, 0, 1}));
  EXPECT_EQ(r.NoAt, 2u);
  EXPECT_EQ(r.TooLong, 1u);
}

TEST_F(CountAddressesTest, IntoFileCountsDomainsInByteOrderWithSummary) {
  AddInput("a.txt", kMixedList);
  AddInput("b.txt", "fred@aol.com\r\ngus@gmail.com\r\n");
  CountIntoFile();
  // Letter case separates domains here: the rows come from a byte-order sort.
  EXPECT_EQ(ReadFile(List("count.csv")),
            "Example.com,1,14.29%\r\naol.com,2,28.57%\r\nexample.COM,1,14.29%\r\ngmail.com,3,42.86%\r\n"
            "Total source lines: 7\r\nNumber of unique domains: 4\r\n");
  EXPECT_EQ(Files(), (Names{"a.txt", "b.txt", "count.csv"}));
  EXPECT_TRUE(ListDir(Path("TEMP")).empty());

  // Sorted by count; the previous result is kept as ".bak".
  engine_.Count.SortByNumber = true;
  CountIntoFile();
  const std::string byCount = ReadFile(List("count.csv"));
  EXPECT_TRUE(byCount.starts_with("gmail.com,3,42.86%\r\naol.com,2,28.57%\r\n")) << byCount;
  EXPECT_TRUE(byCount.ends_with("Total source lines: 7\r\nNumber of unique domains: 4\r\n")) << byCount;
  EXPECT_EQ(Files(), (Names{"a.txt", "b.txt", "count.bak", "count.csv"}));
  EXPECT_TRUE(ReadFile(List("count.bak")).starts_with("Example.com,1,14.29%\r\n"));
}

TEST_F(CountAddressesTest, IntoFileLineModeAndNoAddresses) {
  AddInput("a.txt", kMixedList);
  engine_.Count.CountMode = 0;
  CountIntoFile();
  EXPECT_EQ(ReadFile(List("count.csv")),
            "Source file: " + List("a.txt").string() + "\r\nTotal lines in file: 7\r\n");

  engine_.RemoveBackupFiles = true;
  engine_.Count.CountMode = 2;
  engine_.InputFiles.clear();
  AddInput("none.txt", "no addresses\r\n");
  CountIntoFile();
  EXPECT_EQ(ReadFile(List("count.csv")), "Total source lines: 0\r\nNumber of unique domains: 0\r\n");
  EXPECT_EQ(Files(), (Names{"a.txt", "count.csv", "none.txt"}));
}

TEST_F(CountAddressesTest, IntoFileKeepsADomainOfMoreThanAMillionAddressesInOneRow) {
  std::string list;
  for (int i = 0; i < 1000001; ++i) list += "a@big.com\n";
  list += "b@small.com\n";
  AddInput("a.txt", list);
  CountIntoFile();
  // 1 of 1 000 002 is 0.0000999998 %: rounded at its first non-zero digit, it carries over.
  EXPECT_EQ(ReadFile(List("count.csv")),
            "big.com,1000001,100.00%\r\nsmall.com,1,0.00010%\r\nTotal source lines: 1000002\r\n"
            "Number of unique domains: 2\r\n");
}

TEST_F(CountAddressesTest, IntoFileStopKeepsThePreviousOutput) {
  std::string list;
  for (int i = 0; i < 2000; ++i) list += "user" + std::to_string(i) + "@example.com\r\n";
  AddInput("a.txt", list);
  WriteFile(List("count.csv"), "previous\r\n");
  engine_.ReadBlockSize = 4096;
  engine_.Process->OnProgress = [this](TMLProcess& process) {
    if (process.Position > 0) engine_.Terminate();
  };
  engine_.OutputFile = List("count.csv");
  engine_.CountAddressesIntoFile(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Count Addresses (Into File):\r\nProcess terminated.");
  EXPECT_EQ(ReadFile(List("count.csv")), "previous\r\n");
  EXPECT_EQ(Files(), (Names{"a.txt", "count.csv"}));
  EXPECT_TRUE(ListDir(Path("TEMP")).empty());
}

}  // namespace
}  // namespace brenvik
