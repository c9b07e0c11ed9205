// SPDX-License-Identifier: GPL-3.0-or-later
// The Join Lists action end to end in its three forms, with field lists and delimiters.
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

using test::ListDir;
using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;
using Names = std::vector<std::string>;

// Run expects the completion message on every call, so only joins that succeed belong here.
class JoinListsTest : public test::TEngineTest {
 protected:
  std::string Run(const std::string& first, const std::string& second) {
    WriteFile(Path("first.txt"), first);
    WriteFile(Path("second.txt"), second);
    engine_.JoinFirstFile = Path("first.txt");
    engine_.JoinSecondFile = Path("second.txt");
    engine_.OutputFile = Path("out.txt");
    engine_.JoinLists(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Join Lists:\r\nProcess completed.");
    return ReadFile(Path("out.txt"));
  }
};

TEST_F(JoinListsTest, LineByLineKeepsUnpairedLinesOfTheChosenSide) {
  const std::string first = "a1\r\na2\r\na3\r\n";
  const std::string second = "b1\r\nb2\r\nb3\r\nb4\r\nb5\r\n";
  engine_.KeepUnpaired2 = true;
  // Line by line, the first three lines pair up and b4 and b5 are kept alone because KeepUnpaired2
  // is set.
  EXPECT_EQ(Run(first, second), "a1,b1\r\na2,b2\r\na3,b3\r\nb4\r\nb5\r\n");
  engine_.KeepUnpaired2 = false;
  EXPECT_EQ(Run(first, second), "a1,b1\r\na2,b2\r\na3,b3\r\n");
  engine_.KeepUnpaired1 = true;
  // The lists are passed in swapped order, so the longer list is side 1 and KeepUnpaired1 keeps
  // its extra lines.
  EXPECT_EQ(Run(second, first), "b1,a1\r\nb2,a2\r\nb3,a3\r\nb4\r\nb5\r\n");
  // The previous output went to ".bak" each time.
  EXPECT_EQ(ReadFile(Path("out.bak")), "a1,b1\r\na2,b2\r\na3,b3\r\n");
}

TEST_F(JoinListsTest, FieldListsPickAndReorderFields) {
  // Field lists are written 1-based, so "3,1-2" picks c, a, b in that order.
  engine_.SetFieldList(1, "3,1-2");
  engine_.SetFieldList(2, "5");
  engine_.JoinDelimiter = ';';
  // Field 5 of a 3-field line is an empty field: the delimiter alone.
  EXPECT_EQ(Run("a,b,c\r\n", "x,y,z\r\n"), "c;a;b;\r\n");
  engine_.SetFieldList(2, "2, 1");
  // The result shows a tab also separates fields in the input, and spaces around items are
  // accepted.
  EXPECT_EQ(Run("a\tb,c\r\n", "x,y\r\n"), "c;a;b;y;x\r\n");
  // "*": every field the line has, missing ones left out.
  engine_.SetFieldList(1, "*");
  engine_.SetFieldList(2, "");
  // An empty field list writes the whole line of that side unchanged, with its own commas.
  EXPECT_EQ(Run("a,b\r\n", "x,y\r\n"), "a;b;x,y\r\n");
}

TEST_F(JoinListsTest, SetFieldListParsesItemsAndIgnoresInvalidOnes) {
  struct Case {
    const char* Text;
    std::vector<int> Fields;
    bool All;
  };
  // Item text is 1-based and the stored indexes are 0-based. Duplicates are kept, and 0, 41,
  // non-numbers and reversed ranges are dropped, so "0,41,x,3-1,5" leaves only {4}. "40" gives the
  // top index 39.
  const Case cases[] = {
      {"3,1-2", {2, 0, 1}, false},  {" 2 - 3 , 2", {1, 2, 1}, false},
      {"0,41,x,3-1,5", {4}, false}, {"", {}, false},
      {"40", {39}, false},
  };
  for (const auto& c : cases) {
    engine_.SetFieldList(2, c.Text);
    EXPECT_EQ(engine_.Fields2.Fields, c.Fields) << c.Text;
    EXPECT_EQ(engine_.Fields2.All, c.All) << c.Text;
  }
  engine_.SetFieldList(1, "*");
  EXPECT_TRUE(engine_.Fields1.All);
  EXPECT_EQ(engine_.Fields1.Fields.size(), 40u);
  engine_.SetFieldList(1, "1-40,1-40");
  EXPECT_EQ(engine_.Fields1.Fields.size(), 40u) << "at most 40 entries";
}

TEST_F(JoinListsTest, DelimiterZeroWritesPartsBackToBack) {
  // Delimiter 0 means no separator: "b", "a" and "x" join into "bax".
  engine_.JoinDelimiter = 0;
  engine_.SetFieldList(1, "2,1");
  EXPECT_EQ(Run("a,b\r\nc,d\r\n", "x\r\ny\r\n"), "bax\r\ndcy\r\n");
}

TEST_F(JoinListsTest, KeyModeMatchesSortedKeysAndWritesUnmatched) {
  engine_.JoinMode = 1;
  engine_.KeyColumn1 = 0;
  engine_.KeyColumn2 = 1;
  engine_.UnmatchedFile = Path("unmatched.txt");
  const std::string first = "a,1\r\nb,2\r\nb,3\r\nc,4\r\n";
  const std::string second = "A,a\r\nB,b\r\n";
  // Key b matches twice and pairs with B,b each time. c has no match, so it goes both to the
  // output, alone, and to unmatched.txt.
  EXPECT_EQ(Run(first, second), "a,1,A,a\r\nb,2,B,b\r\nb,3,B,b\r\nc,4\r\n");
  EXPECT_EQ(ReadFile(Path("unmatched.txt")), "c,4\r\n");
  engine_.OnlyMatched = true;
  // OnlyMatched drops the unmatched line from the output.
  EXPECT_EQ(Run(first, second), "a,1,A,a\r\nb,2,B,b\r\nb,3,B,b\r\n");
}

TEST_F(JoinListsTest, RangeModeFindsTheRowHoldingTheNumber) {
  engine_.JoinMode = 2;
  engine_.KeyColumn1 = 1;
  engine_.RangeFromColumn = 0;
  engine_.RangeToColumn = 1;
  engine_.SetFieldList(2, "3");
  const std::string first = "x@a.com,9.0.0.1\r\ny@b.com,10.0.0.5\r\nz@c.com,10.0.1.7\r\nw@d.com,bad\r\n";
  const std::string second =
      "9.1.0.0,9.1.0.255,one\r\n10.0.0.0,10.0.0.255,two\r\n10.0.2.0,10.0.2.9,three\r\n";
  EXPECT_EQ(Run(first, second),
            "x@a.com,9.0.0.1\r\ny@b.com,10.0.0.5,two\r\nz@c.com,10.0.1.7\r\nw@d.com,bad\r\n");
}

TEST_F(JoinListsTest, SortFirstOrdersEachListByItsKeyColumnBelowItsHeader) {
  engine_.JoinMode = 1;
  engine_.KeyColumn1 = 1;
  engine_.KeyColumn2 = 0;
  engine_.SortFirst1 = engine_.SortFirst2 = true;
  engine_.SkipHeader1 = engine_.SkipHeader2 = true;
  // The codes sort as DE, FR, US, and each header line stays first and is left out of the output.
  EXPECT_EQ(Run("name,code\r\ncarol,FR\r\nalice,DE\r\nbob,US\r\n", "code,land\r\nUS,U\r\nFR,F\r\nDE,D\r\n"),
            "alice,DE,DE,D\r\ncarol,FR,FR,F\r\nbob,US,US,U\r\n");
  // SortFirst1 rewrites the first input file itself, sorted below its header.
  EXPECT_EQ(ReadFile(Path("first.txt")), "name,code\r\nalice,DE\r\ncarol,FR\r\nbob,US\r\n");

  // By range: the numbers of the first list and the lower bounds of the second, as numbers.
  engine_.JoinMode = 2;
  engine_.SkipHeader1 = engine_.SkipHeader2 = false;
  engine_.RangeFromColumn = 1;
  engine_.RangeToColumn = 2;
  engine_.SetFieldList(2, "1");
  EXPECT_EQ(Run("b,10.0.0.20\r\na,9.0.0.1\r\n", "ten,10.0.0.0,10.0.0.255\r\nnine,9.0.0.0,9.0.0.255\r\n"),
            "a,9.0.0.1,nine\r\nb,10.0.0.20,ten\r\n");
}

TEST_F(JoinListsTest, MissingInputLeavesTheOldOutputInPlace) {
  WriteFile(Path("out.txt"), "old\r\n");
  WriteFile(Path("second.txt"), "x\r\n");
  engine_.JoinFirstFile = Path("missing.txt");
  engine_.JoinSecondFile = Path("second.txt");
  engine_.OutputFile = Path("out.txt");
  // The first input is missing, so the action throws EOSError before touching the output. No
  // out.bak is created either.
  EXPECT_THROW(engine_.JoinLists(nullptr, nullptr), EOSError);
  EXPECT_EQ(ReadFile(Path("out.txt")), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("out.bak")));
}

}  // namespace
}  // namespace brenvik
