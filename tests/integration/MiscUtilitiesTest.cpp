// SPDX-License-Identifier: GPL-3.0-or-later
// The Misc. Utilities operations end to end: inputs in, result files, backups and the work
// folder compared byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cleaning/ReplaceMacros.h"
#include "engine/MailListUtils.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

class MiscUtilitiesTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("data"));
    // Sort is off by default, so outputs list results in input order, file by file; tests turn it
    // on where they check sorting and de-duplication.
    engine_.Misc.Sort = false;
    // Collects every log line so a test can look for an engine error in log_.
    engine_.Process->OnLog = [this](TMLProcess&, const std::string& line) { log_ += line; };
  }

  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  // Writes the file under data and appends it to the inputs; tests that switch inputs clear
  // InputFiles first.
  void AddInput(std::string_view name, std::string_view content) {
    WriteFile(Data(name), content);
    engine_.InputFiles.push_back({Data(name), false});
  }
  // Runs `operation` into data/out.txt (or in place with `inPlace`); returns the output.
  std::string Run(void (TMailListUtils::*operation)(TMLThread*, IProcessOwner*), int mode,
                  bool inPlace = false) {
    engine_.Misc.Mode = mode;
    // An empty output name makes the operation rewrite each input in place, which is why nothing
    // is read back in that case.
    engine_.OutputFile = inPlace ? TFileName() : TFileName(Data("out.txt"));
    (engine_.*operation)(nullptr, nullptr);
    return inPlace ? std::string() : ReadFile(Data("out.txt"));
  }
  std::string Extract(int mode) { return Run(&TMailListUtils::MiscExtract, mode); }
  std::string Replace(int mode) { return Run(&TMailListUtils::MiscReplace, mode); }

  std::string log_;
};

TEST_F(MiscUtilitiesTest, UserNamesAndDomainsWithDuplicatesSuppressedAcrossFiles) {
  // Mixed LF and CRLF inputs; the output lines end in CR LF, as every expectation below shows.
  AddInput("a.txt", "John.Smith@example.com\nzed@b.org\njo@\n");
  AddInput("b.txt", "zed@c.org\r\nno address\r\nann@b.org\r\n");
  // jo@ still yields the user name jo, the line without an address yields nothing, and zed appears
  // twice while Sort is off.
  EXPECT_EQ(Extract(miscExtractUsernames), "John.Smith\r\nzed\r\njo\r\nzed\r\nann\r\n");
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Extract Usernames:\r\nProcess completed.");
  // Sorted and de-duplicated; the previous item is remembered from one file to the next.
  engine_.Misc.Sort = true;
  engine_.DuplicateMode = 1;
  // Byte order puts upper-case John.Smith before ann; zed from a.txt and b.txt collapses to one
  // line.
  EXPECT_EQ(Extract(miscExtractUsernames), "John.Smith\r\nann\r\njo\r\nzed\r\n");
  // jo@ has no domain part, so only three domains remain.
  EXPECT_EQ(Extract(miscExtractDomains), "b.org\r\nc.org\r\nexample.com\r\n");
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Extract Domains:\r\nProcess completed.");
  // The previous output went to ".bak"; no work file is left.
  EXPECT_EQ(ReadFile(Data("out.bak")), "John.Smith\r\nann\r\njo\r\nzed\r\n");
  // Extract reads its inputs without rewriting them, so the inputs have no .bak.
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.txt", "b.txt", "out.bak", "out.txt"}));
  EXPECT_TRUE(ListDir(Path("TEMP")).empty());
  // Multi column: only the address field's parts.
  engine_.InputFiles.clear();
  AddInput("c.txt", "Name,jo@example.com,x\n");
  engine_.MultiColumn = true;
  // The Name and x fields are ignored; only the user part of the second field's address appears.
  EXPECT_EQ(Extract(miscExtractUsernames), "jo\r\n");
}

TEST_F(MiscUtilitiesTest, ExtractFields) {
  AddInput("a.txt", "a,b,c\n");
  const struct {
    const char* List;
    const char* Expected;
  } cases[] = {{"3,1", "c,a\r\n"}, {"4", ""}, {"1,4", "a,\r\n"}, {"*", "a,b,c\r\n"}, {"2-3,2", "b,c,b\r\n"}};
  for (const auto& c : cases) {
    engine_.Misc.ExtractFieldList = c.List;
    EXPECT_EQ(Extract(miscExtractFields), c.Expected) << c.List;
  }
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Extract Fields:\r\nProcess completed.");
}

// The hex SHA-256 of `bytes` as sha256sum computes it.
std::string Sha256Sum(const std::filesystem::path& scratch, const std::string& bytes) {
  // The bytes go through a scratch file so sha256sum hashes exactly them, with no newline added.
  WriteFile(scratch, bytes);
  const std::string command = "sha256sum '" + scratch.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // An empty result on failure is caught by the caller's 64-character check.
  if (!pipe) return {};
  // Zeroed 65 bytes leave room for the 64 hex digits and a terminator; the file name sha256sum
  // prints after the digest is never read.
  char text[65] = {};
  const size_t n = fread(text, 1, 64, pipe);
  pclose(pipe);
  return std::string(text, n);
}

TEST_F(MiscUtilitiesTest, CalculateHash) {
  // The line without an address gives no output line; the repeated address gives the same digest
  // twice.
  AddInput("a.txt", "abc@example.com\nnot an address\nabc@example.com\n");
  EXPECT_EQ(Extract(miscCalculateHash),
            "b28d5fe8da784e36235a487c03a47353\r\nb28d5fe8da784e36235a487c03a47353\r\n");
  // The message names MD5, the hash used here with HashKind left unset.
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Calculate MD5:\r\nProcess completed.");
  engine_.Misc.HexPrefix = true;
  engine_.Misc.Sort = true;
  engine_.DuplicateMode = 1;
  // Sorting with duplicate mode 1 leaves one digest, now written with a 0x prefix.
  EXPECT_EQ(Extract(miscCalculateHash), "0xb28d5fe8da784e36235a487c03a47353\r\n");

  // Salted SHA-256 of the address field, against a digest sha256sum computes.
  engine_.InputFiles.clear();
  AddInput("b.txt", "Ann,ann@example.org,Oslo\n");
  engine_.MultiColumn = true;
  engine_.Misc.Sort = false;
  engine_.Misc.HexPrefix = false;
  engine_.Misc.HashKind = hashSHA256;
  engine_.Misc.Salt = "s3cret-salt";
  // With this format the expected row is the digest followed only by ,Oslo.
  engine_.Misc.OutputFormat = hfHashSourceWithoutEmail;
  // The salt goes directly in front of the address, with no separator, before hashing.
  const std::string expected = Sha256Sum(Path("scratch"), "s3cret-saltann@example.org");
  ASSERT_EQ(expected.size(), 64u);
  EXPECT_EQ(Extract(miscCalculateHash), expected + ",Oslo\r\n");
}

TEST_F(MiscUtilitiesTest, PrefixWithRandomMacroRewritesInPlaceWithBackups) {
  // A fixed seed makes the random prefix the same from run to run.
  SetFixedRandomSeed(5);
  const std::string original = "a@x.com\nb@x.com\nc@x.com\n";
  AddInput("a.txt", original);
  // Each line gets one expanded RND(10) value and a dash in front.
  engine_.Misc.ReplaceText = "{%RND(10)%}-";
  Run(&TMailListUtils::MiscReplace, miscAddPrefix, true);
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Add Prefix:\r\nProcess completed.");
  const std::string result = ReadFile(Data("a.txt"));
  // Each line is 11 bytes: one digit, the dash, the 7-byte address and CR LF, so three lines make
  // 33.
  ASSERT_EQ(result.size(), 3 * 11u) << result;
  for (size_t line = 0; line < 3; ++line) {
    const char digit = result[line * 11];
    EXPECT_TRUE(digit >= '0' && digit <= '9') << result;
    EXPECT_EQ(result.substr(line * 11 + 1, 10),
              std::string("-") + static_cast<char>('a' + line) + "@x.com\r\n");
  }
  EXPECT_EQ(ReadFile(Data("a.bak")), original);
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.bak", "a.txt"}));
  // With RemoveBackupFiles the backup goes.
  engine_.RemoveBackupFiles = true;
  engine_.Misc.ReplaceText = ".old";
  // The first run's backup is removed by hand, so the listing shows that this run left none.
  std::filesystem::remove(Data("a.bak"));
  Run(&TMailListUtils::MiscReplace, miscAddExtension, true);
  // The first 9 bytes are the digit, dash and address of line one; the extension follows the
  // address, before CR LF, making 15 bytes.
  EXPECT_EQ(ReadFile(Data("a.txt")).substr(0, 15), result.substr(0, 9) + ".old\r\n");
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.txt"}));
}

TEST_F(MiscUtilitiesTest, ReplaceTextBlanksAndRegex) {
  AddInput("a.txt", "a\tb\tc\nd\te\n");
  // ^t expands to a tab, so the tabs become commas.
  engine_.Misc.SearchText = ExpandSpecialCharacters("^t");
  engine_.Misc.ReplaceText = ",";
  EXPECT_EQ(Replace(miscReplaceText), "a,b,c\r\nd,e\r\n");
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Replace Text:\r\nProcess completed.");

  // Slash delimiters with an i flag: the pattern matches a and e regardless of case.
  engine_.Misc.ReplacePattern = "/[AE]/i";
  engine_.Misc.ReplaceText = "$1";  // taken literally
  EXPECT_EQ(Replace(miscReplaceRegex), "$1\tb\tc\r\nd\t$1\r\n");

  // A pattern that does not compile: lines unchanged, the error logged.
  log_.clear();
  // An unbalanced parenthesis: the run still completes and every line passes unchanged.
  engine_.Misc.ReplacePattern = "a(b";
  EXPECT_EQ(Replace(miscReplaceRegex), "a\tb\tc\r\nd\te\r\n");
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Replace Regular Expression:\r\nProcess completed.");
  EXPECT_NE(log_.find("missing closing parenthesis"), std::string::npos) << log_;

  // Blanks: with the multi-column rule a line without an address counts as blank.
  engine_.InputFiles.clear();
  AddInput("b.txt", "n,a@x.com\nno address\n");
  engine_.MultiColumn = true;
  engine_.Misc.ReplaceText = "EMPTY";
  // Under multi-column the line with no address counts as blank and is replaced; the row with an
  // address is kept.
  EXPECT_EQ(Replace(miscReplaceBlanks), "n,a@x.com\r\nEMPTY\r\n");
}

TEST_F(MiscUtilitiesTest, ModifyFieldsChangesOnlyTheListedFields) {
  // The second row's quoted x,y is one field, so field 1 is the whole quoted text and the row has
  // no field 3.
  AddInput("a.txt", "a,b,c\n\"x,y\",z\n");
  engine_.Misc.ModifyFieldList = "1,3";
  engine_.Misc.ReplaceText = "<";
  EXPECT_EQ(Replace(miscAddPrefix), "<a,b,<c\r\n<\"x,y\",z\r\n");
}

TEST_F(MiscUtilitiesTest, ExtractLinesWithEnoughFields) {
  // a,,b fails the minimum of 3 although it has three comma-separated parts, so an empty field
  // does not count; the tab-separated line counts as four fields.
  AddInput("a.txt", "a,,b\na,b,c\nx\ty\tz\tw\n");
  engine_.Misc.MinFields = 3;
  engine_.Misc.OtherLinesFile = Data("others.txt");
  EXPECT_EQ(Replace(miscExtractLines), "a,b,c\r\nx\ty\tz\tw\r\n");
  EXPECT_EQ(ReadFile(Data("others.txt")), "a,,b\r\n");
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Extract Lines:\r\nProcess completed.");
  // Without an other-lines file the short lines are dropped; the earlier file stays.
  engine_.Misc.OtherLinesFile.clear();
  engine_.Misc.MinFields = 4;
  // With MinFields 4 only the tab line passes, and with no other-lines file nothing else is
  // written.
  EXPECT_EQ(Replace(miscExtractLines), "x\ty\tz\tw\r\n");
  EXPECT_EQ(ReadFile(Data("others.txt")), "a,,b\r\n");
}

TEST_F(MiscUtilitiesTest, SortPathTransformsAndMergesInputs) {
  AddInput("a.txt", "b@x.com\na@x.com\n");
  AddInput("b.txt", "a@x.com\nc@x.com\n");
  engine_.Misc.Sort = true;
  engine_.DuplicateMode = 1;
  engine_.Misc.ReplaceText = "mailto:";
  // One sorted, merged output: the shared address appears once and every line carries the prefix.
  EXPECT_EQ(Replace(miscAddPrefix), "mailto:a@x.com\r\nmailto:b@x.com\r\nmailto:c@x.com\r\n");
  EXPECT_TRUE(ListDir(Path("TEMP")).empty());
  // In place: each input sorted with the transform.
  engine_.RemoveBackupFiles = true;
  engine_.Misc.ReplaceText = ".x";
  Run(&TMailListUtils::MiscReplace, miscAddExtension, true);
  EXPECT_EQ(ReadFile(Data("a.txt")), "a@x.com.x\r\nb@x.com.x\r\n");
  EXPECT_EQ(ReadFile(Data("b.txt")), "a@x.com.x\r\nc@x.com.x\r\n");
  // out.txt is the previous run's output; RemoveBackupFiles leaves no .bak for the rewritten
  // inputs.
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.txt", "b.txt", "out.txt"}));
}

TEST_F(MiscUtilitiesTest, ConvertLineBreaks) {
  // Three line-break styles and no break after the last line; every mode ends c with a break.
  AddInput("a.txt", std::string("a\nb\rc"));
  const struct {
    int Mode;
    const char* Expected;
    const char* Title;
  } cases[] = {
      {miscToCRLF, "a\r\nb\r\nc\r\n", "Replace CR and LF by CRLF"},
      {miscToCR, "a\rb\rc\r", "Replace LF and CRLF by CR"},
      {miscToLF, "a\nb\nc\n", "Replace CR and CRLF by LF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(&TMailListUtils::MiscConvertLineBreaks, c.Mode), c.Expected) << c.Mode;
    EXPECT_EQ(engine_.Process->Message,
              std::string("Misc. Utility - ") + c.Title + ":\r\nProcess completed.");
  }
  // Empty lines are kept, also in place; a block boundary inside a CR LF pair changes nothing.
  engine_.InputFiles.clear();
  AddInput("b.txt", "x\r\n\r\ny\r\n");
  // Two-byte reads split x CR LF CR LF y CR LF as x CR | LF CR | LF y | CR LF, so the first two CR
  // LF pairs straddle a block boundary.
  engine_.ReadBlockSize = 2;
  Run(&TMailListUtils::MiscConvertLineBreaks, miscToLF, true);
  EXPECT_EQ(ReadFile(Data("b.txt")), "x\n\ny\n");
  // Without RemoveBackupFiles the in-place run keeps the original in b.bak.
  EXPECT_EQ(ReadFile(Data("b.bak")), "x\r\n\r\ny\r\n");
}

TEST_F(MiscUtilitiesTest, StopKeepsTheUnfinishedInputAndOutput) {
  AddInput("a.txt", "one\n");
  AddInput("b.txt", "two\n");
  engine_.Misc.ReplaceText = "+";
  // Stopped while the second input is read: the first is rewritten (backup kept), the second
  // and its work file are as before.
  engine_.Process->OnProgress = [](TMLProcess& process) {
    // Stops as soon as a progress message names the second input.
    if (process.Message.find("b.txt") != std::string::npos) process.Terminate(true);
  };
  Run(&TMailListUtils::MiscReplace, miscAddPrefix, true);
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Add Prefix:\r\nProcess terminated.");
  EXPECT_EQ(ReadFile(Data("a.txt")), "+one\r\n");
  // b.txt keeps its LF ending, so it was not rewritten.
  EXPECT_EQ(ReadFile(Data("b.txt")), "two\n");
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.bak", "a.txt", "b.txt"}));

  // Into an output: an existing output and other-lines file keep their content.
  WriteFile(Data("out.txt"), "earlier\r\n");
  WriteFile(Data("others.txt"), "earlier others\r\n");
  // The stop handler stays installed and b.txt is still an input; both runs below end terminated
  // and leave out.txt and others.txt with their earlier content.
  engine_.Misc.OtherLinesFile = Data("others.txt");
  engine_.Misc.MinFields = 2;
  EXPECT_EQ(Replace(miscExtractLines), "earlier\r\n");
  EXPECT_EQ(ReadFile(Data("others.txt")), "earlier others\r\n");
  EXPECT_EQ(engine_.Process->Message, "Misc. Utility - Extract Lines:\r\nProcess terminated.");
  EXPECT_EQ(Extract(miscExtractUsernames), "earlier\r\n");
  // Only files the test wrote itself: the stopped runs moved no output aside and left no new
  // backups.
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.bak", "a.txt", "b.txt", "others.txt", "out.txt"}));
  EXPECT_TRUE(ListDir(Path("TEMP")).empty());
}

}  // namespace
}  // namespace brenvik
