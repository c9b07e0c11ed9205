// SPDX-License-Identifier: GPL-3.0-or-later
// The Filter Correlated Data action end to end: keep and remove modes, line handling, the
// output backup, the stop and a refused number of characters.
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
using test::WriteFile;
using Names = std::vector<std::string>;

// Address, first name, surname; rows 1 and 3 carry the surname in the address.
const char* const kList =
    "jsmith@mail.example,John,Smith\r\n"
    "\r\n"
    "a.lee@mail.example,Ann,Brown\n"
    "\"x, y\",\"Q, Brownley\",brown@mail.example\r\n"
    "zed@mail.example\r\n";

class FilterCorrelatedDataTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    WriteFile(Path("in.txt"), kList);
    engine_.InputFile = Path("in.txt");
    engine_.OutputFile = Path("out.txt");
    engine_.Correlated.KeyField = 0;
    engine_.Correlated.Fields = ParseFieldList("2-3");
    engine_.Correlated.CharsNum = 3;
  }
  std::string Run(uint8_t mode) {
    engine_.Correlated.Mode = mode;
    engine_.FilterCorrelatedData(nullptr, nullptr);
    return ReadFile(Path("out.txt"));
  }
  Names OutputNames() const {
    Names names;
    for (const std::string& name : ListDir(Dir()))
      if (name.rfind("out", 0) == 0) names.push_back(name);
    return names;
  }
};

TEST_F(FilterCorrelatedDataTest, KeepAndRemoveSplitTheRowsUnchanged) {
  EXPECT_EQ(Run(0), "jsmith@mail.example,John,Smith\r\n");
  EXPECT_EQ(engine_.Process->Message, "Filter Correlated Data:\r\nProcess completed.");
  EXPECT_EQ(Run(1),
            "a.lee@mail.example,Ann,Brown\r\n"
            "\"x, y\",\"Q, Brownley\",brown@mail.example\r\n"
            "zed@mail.example\r\n");
  // Keyed on the third field: "Smith" is in the first row's address, and "brown" in the quoted
  // second field (with its comma) of the fourth row.
  engine_.Correlated.KeyField = 2;
  engine_.Correlated.Fields = ParseFieldList("1,2");
  engine_.Correlated.CharsNum = 5;
  EXPECT_EQ(Run(0), "jsmith@mail.example,John,Smith\r\n\"x, y\",\"Q, Brownley\",brown@mail.example\r\n");
}

TEST_F(FilterCorrelatedDataTest, NoRowCorrelatesWhenNExceedsTheFields) {
  engine_.Correlated.CharsNum = 40;
  EXPECT_EQ(Run(0), "");
  EXPECT_EQ(Run(1),
            "jsmith@mail.example,John,Smith\r\n"
            "a.lee@mail.example,Ann,Brown\r\n"
            "\"x, y\",\"Q, Brownley\",brown@mail.example\r\n"
            "zed@mail.example\r\n");
  // A key field no row has: nothing correlates either.
  engine_.Correlated.CharsNum = 3;
  engine_.Correlated.KeyField = 7;
  EXPECT_EQ(Run(0), "");
}

TEST_F(FilterCorrelatedDataTest, PreviousOutputIsBackedUpAndKeptAfterAStop) {
  WriteFile(Path("out.txt"), "old\r\n");
  EXPECT_EQ(Run(0), "jsmith@mail.example,John,Smith\r\n");
  EXPECT_EQ(ReadFile(Path("out.bak")), "old\r\n");

  std::string many;
  for (int i = 0; i < 300; ++i) many += "u" + std::to_string(i) + "smith@x.example,Smith\r\n";
  WriteFile(Path("in.txt"), many);
  engine_.ReadBlockSize = 64;
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    if (process.Message.find("Filtering Correlated Data...") != std::string::npos && ++calls == 3)
      process.Terminate(true);
  };
  EXPECT_EQ(Run(0), "jsmith@mail.example,John,Smith\r\n");
  EXPECT_EQ(engine_.Process->Message, "Filter Correlated Data:\r\nProcess terminated.");
  EXPECT_EQ(OutputNames(), (Names{"out.bak", "out.txt"}));
}

TEST_F(FilterCorrelatedDataTest, RefusesFewerThanOneCharacterAndLeavesTheOutput) {
  WriteFile(Path("out.txt"), "old\r\n");
  for (int chars : {0, -2}) {
    engine_.Correlated.CharsNum = chars;
    EXPECT_THROW(engine_.FilterCorrelatedData(nullptr, nullptr), EBrenvikError);
    EXPECT_EQ(ReadFile(Path("out.txt")), "old\r\n");
    EXPECT_EQ(OutputNames(), (Names{"out.txt"}));
  }
}

}  // namespace
}  // namespace brenvik
