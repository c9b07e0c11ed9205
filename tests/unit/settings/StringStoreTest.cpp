// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/runtime/Errors.h"
#include "settings/ControlState.h"
#include "settings/StringStore.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;

// --- Value encoding

struct TEncodeCase {
  // Printed after a failing expectation so the case can be told apart; text is the input to
  // EncodeValue and value is the encoded form expected from it.
  const char* name;
  std::string text;
  std::string value;
};

// Each line of the text becomes a quoted run, with a quote doubled inside it, and runs are joined
// by #13#10. CR, LF and CRLF each end a line, and a final break adds no line. So "x\r\n" encodes
// like "x", "\r\n" gives one empty run "''", and empty text gives an empty string. Characters
// other than quotes and line breaks, UTF-8 bytes included, are copied unchanged.
TEST(StringStoreValueTest, EncodeGivesQuotedLinesJoinedByLineBreakCodes) {
  const std::vector<TEncodeCase> cases = {
      {"empty text", "", ""},
      {"plain", "abc", "'abc'"},
      {"quote doubled", "it's", "'it''s'"},
      {"memo lines", "x\r\ny", "'x'#13#10'y'"},
      {"quote in first of two lines", "a'b\r\nc", "'a''b'#13#10'c'"},
      {"final break adds no line", "x\r\n", "'x'"},
      {"lone CR and LF split", "a\rb\nc", "'a'#13#10'b'#13#10'c'"},
      {"empty middle line", "a\r\n\r\nb", "'a'#13#10''#13#10'b'"},
      {"only a line break", "\r\n", "''"},
      {"equals sign and hash kept", "k=v #1", "'k=v #1'"},
      {"UTF-8 passes through",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "'Gr\xC3\xBC\xC3\x9F"
       "e'"},
  };
  for (const auto& c : cases) EXPECT_EQ(TStringStore::EncodeValue(c.text), c.value) << c.name;
}

// value is the encoded input here and text is the decoded result expected.
struct TDecodeCase {
  const char* name;
  std::string value;
  std::string text;
};

// Quoted runs and #n codes are joined in order, and everything between them is skipped. A code
// over 255, or too long to read, adds nothing. A code from 128 to 255 comes out as its two UTF-8
// bytes. An unterminated quote stops the scan, keeps what was decoded before that run and drops
// the run: in "'''" the doubled quote opens a run that never closes, so the result is empty. Trace
// "''''": open, doubled quote gives ', close.
TEST(StringStoreValueTest, DecodeAcceptsQuotedRunsAndCharacterCodes) {
  const std::vector<TDecodeCase> cases = {
      {"empty", "", ""},
      {"memo", "'x'#13#10'y'", "x\r\ny"},
      {"mixed quote code", "'a'#39'b'", "a'b"},
      {"doubled quote", "'it''s'", "it's"},
      {"two quotes alone add nothing", "''", ""},
      {"four quotes are one quote", "''''", "'"},
      {"codes only", "#65#66", "AB"},
      {"code above 255 adds nothing", "#256'x'", "x"},
      {"very long code adds nothing", "#99999999999999999999'x'", "x"},
      {"code 233 is e acute as UTF-8", "#233", "\xC3\xA9"},
      {"hash without digits skipped", "#'a'", "a"},
      {"characters outside runs skipped", " 'a' + 'b' ", "ab"},
      {"unterminated quote ends the scan", "'x'#13#10'abc", "x\r\n"},
      {"unterminated after doubled quote", "'''", ""},
      {"unquoted text is skipped", "hello", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TStringStore::DecodeValue(c.value), c.text) << c.name;
}

// Texts holding quotes, "#" code syntax, a tab and multi-byte UTF-8 must survive a round trip.
// None ends in a line break, because the encode cases show a final break is dropped.
TEST(StringStoreValueTest, EncodedTextsDecodeBackUnchanged) {
  const std::vector<std::string> texts = {"it's",   "x\r\ny",   "''",        "a\r\n\r\nb",
                                          "#13#10", "'quoted'", "tab\there", "\xE2\x82\xAC uro"};
  for (const auto& text : texts)
    EXPECT_EQ(TStringStore::DecodeValue(TStringStore::EncodeValue(text)), text) << text;
}

// EncodeLines must give the same bytes as EncodeValue on the lines, each followed by CRLF. For
// {"a", ""} that text is "a\r\n\r\n", which encodes as "'a'#13#10''". DecodeLines still returns
// the final empty line, and {} encodes to "" and decodes back to {}.
TEST(StringStoreValueTest, LineListsKeepTheirTrailingEmptyLines) {
  const std::vector<TLines> lists = {{}, {""}, {"a"}, {"a", ""}, {"", "b", "", ""}, {"it's", "x"}};
  for (const auto& lines : lists) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    EXPECT_EQ(TStringStore::EncodeLines(lines), TStringStore::EncodeValue(text))
        << "same bytes as the text form";
    EXPECT_EQ(TStringStore::DecodeLines(TStringStore::EncodeLines(lines)), lines);
  }
  EXPECT_EQ(TStringStore::DecodeLines("'a'#13#10'b'#13#10''"), (TLines{"a", "b", ""}));
}

// --- Sections over lines

// A page with text boxes held in memory.
class TTextPage {
 public:
  // Each value sits behind a unique_ptr, so its address stays the same as values_ grows. Box i in
  // the list is the value read by TextOf(i).
  explicit TTextPage(std::initializer_list<std::pair<const char*, const char*>> boxes) {
    values_.reserve(boxes.size());
    for (const auto& [name, text] : boxes) {
      values_.push_back(std::make_unique<TTextValue>(text));
      controls_.Emplace<TTextBinding>(name, *values_.back());
    }
  }
  // Passed as the owner to the store calls, so names in a section are looked up through these
  // controls.
  TStateControlSet& Owner() { return controls_; }
  std::span<const IStateControl* const> Controls() const { return controls_.Controls(); }
  std::string TextOf(size_t i) const { return values_[i]->Text(); }
  void SetTextOf(size_t i, const std::string& text) { values_[i]->SetText(text); }

 private:
  // Kept in the order of the constructor list, which TextOf and SetTextOf index into.
  std::vector<std::unique_ptr<TTextValue>> values_;
  TStateControlSet controls_;
};

// Key lines are sorted with case ignored: TXTalpha, then txtBeta, then txtZeta. The control with
// an empty name writes no line, and the header keeps the case it was given.
TEST(StringStoreSectionTest, SectionLinesAreOrderedByControlNameWithoutRegardToCase) {
  TTextPage page({{"txtZeta", "z"}, {"", "nameless"}, {"TXTalpha", "a"}, {"txtBeta", "x\r\ny"}});
  TLines lines;
  TStringStore::WriteSection(page.Owner(), lines, "SortFrame", page.Controls());
  EXPECT_EQ(lines,
            (TLines{"[SortFrame]", "TXTalpha.Text='a'", "txtBeta.Text='x'#13#10'y'", "txtZeta.Text='z'"}));
}

// Three starting states: no lines, only another section, and the section followed by an empty line
// and a further section. In every case a second write must change nothing.
TEST(StringStoreSectionTest, WritingASectionTwiceLeavesTheLinesUnchanged) {
  TTextPage page({{"txtA", "1"}});
  for (TLines lines :
       {TLines{}, TLines{"[Other]", "x.Text='o'"}, TLines{"[Page]", "txtA.Text='old'", "", "[Z]"}}) {
    TStringStore::WriteSection(page.Owner(), lines, "Page", page.Controls());
    const TLines once = lines;
    TStringStore::WriteSection(page.Owner(), lines, "Page", page.Controls());
    EXPECT_EQ(lines, once);
  }
}

// An appended section follows one empty line. On an empty list it starts at the top with no empty
// line before it.
TEST(StringStoreSectionTest, NewSectionIsAppendedAfterOneEmptyLine) {
  TTextPage page({{"txtA", "1"}});
  TLines lines = {"[First]", "a.Text='x'"};
  TStringStore::WriteSection(page.Owner(), lines, "Second", page.Controls());
  EXPECT_EQ(lines, (TLines{"[First]", "a.Text='x'", "", "[Second]", "txtA.Text='1'"}));

  TLines empty;
  TStringStore::WriteSection(page.Owner(), empty, "Second", page.Controls());
  EXPECT_EQ(empty, (TLines{"[Second]", "txtA.Text='1'"}));
}

// The header "[middle]" is matched with case ignored and rewritten as "[Middle]". The three empty
// lines after it shrink to one before "[Last]".
TEST(StringStoreSectionTest, MiddleSectionIsReplacedInPlaceWithExactlyOneEmptyLineAfterIt) {
  TTextPage page({{"txtA", "new"}, {"txtB", "b"}});
  TLines lines = {"[First]", "f.Text='1'", "", "[middle]", "txtA.Text='old'",
                  "",        "",           "", "[Last]",   "l.Text='3'"};
  TStringStore::WriteSection(page.Owner(), lines, "Middle", page.Controls());
  EXPECT_EQ(lines, (TLines{"[First]", "f.Text='1'", "", "[Middle]", "txtA.Text='new'", "txtB.Text='b'", "",
                           "[Last]", "l.Text='3'"}));
}

// The whole section is rewritten from the controls, so txtGone's line is dropped. The trailing
// empty line also goes, since nothing follows the last section.
TEST(StringStoreSectionTest, LastSectionIsReplacedAtTheEndAfterOneEmptyLine) {
  TTextPage page({{"txtA", "new"}});
  TLines lines = {"[First]", "f.Text='1'", "", "[Page]", "txtA.Text='old'", "txtGone.Text='g'", ""};
  TStringStore::WriteSection(page.Owner(), lines, "Page", page.Controls());
  EXPECT_EQ(lines, (TLines{"[First]", "f.Text='1'", "", "[Page]", "txtA.Text='new'"}));
}

// Only lines between "[page]" and the next header count. The key TXTA.text matches with case
// ignored. Lines with no "=" or no name, an unknown control and an unknown property (txtB keeps
// b0) are skipped. For a repeated key the later line wins. The result tells only whether the
// section was found.
TEST(StringStoreSectionTest, ReadingAppliesKeysInAnyCaseAndIgnoresWhatDoesNotParse) {
  TTextPage page({{"txtA", "a0"}, {"txtB", "b0"}, {"txtC", "c0"}});
  const TLines lines = {"[Before]",
                        "txtA.Text='wrong section'",
                        "[page]",
                        "TXTA.text='lower-case key'",
                        "",
                        "garbage without equals",
                        "=no name",
                        "txtUnknown.Text='x'",
                        "txtB.Colour='red'",
                        "txtC.Text='first'",
                        "txtC.Text='second'",
                        "[After]",
                        "txtB.Text='wrong section'"};
  EXPECT_TRUE(TStringStore::ReadSection(page.Owner(), lines, "Page"));
  EXPECT_EQ(page.TextOf(0), "lower-case key");
  EXPECT_EQ(page.TextOf(1), "b0");
  EXPECT_EQ(page.TextOf(2), "second");
  EXPECT_FALSE(TStringStore::ReadSection(page.Owner(), lines, "Missing"));
}

// A key with no dot goes to ApplyOwnState. It is split at the first "=", so "Width=a=b" gives
// Width and "a=b", and the value stays encoded, quotes included. SaveOwnState's lines come right
// after the header, even with no controls.
TEST(StringStoreSectionTest, LinesWithoutControlNameGoToTheOwner) {
  struct TOwner : IStateOwner {
    std::vector<std::string> applied;
    void ApplyOwnState(std::string_view key, std::string_view value) override {
      applied.push_back(std::string(key) + "|" + std::string(value));
    }
    void SaveOwnState(TLines& lines) const override { lines.push_back("Caption='own'"); }
    IStateControl* FindStateControl(std::string_view) override { return nullptr; }
  } owner;
  TLines lines;
  TStringStore::WriteSection(owner, lines, "Form", {});
  EXPECT_EQ(lines, (TLines{"[Form]", "Caption='own'"}));
  lines.push_back("Width=a=b");
  TStringStore::ReadSection(owner, lines, "FORM");
  EXPECT_EQ(owner.applied, (std::vector<std::string>{"Caption|'own'", "Width|a=b"}));
}

struct TKeepCase {
  const char* name;
  TLines lines;
  std::vector<std::string> keep;
  TLines expected;
};

// Names to keep match with case ignored, so "a" keeps [A]. A dropped section takes its trailing
// empty lines with it. Lines before the first header always stay.
TEST(StringStoreSectionTest, KeepSectionsDeletesOtherSectionsWithTheirEmptyLines) {
  const std::vector<TKeepCase> cases = {
      {"keeps listed, drops others",
       {"head", "[A]", "a=1", "", "[B]", "b=1", "", "[C]", "c=1"},
       {"a", "C"},
       {"head", "[A]", "a=1", "", "[C]", "c=1"}},
      {"nothing listed keeps only the lines before the first header", {"", "[A]", "a=1"}, {}, {""}},
      {"all listed changes nothing", {"[A]", "a=1", "", "[B]"}, {"B", "A"}, {"[A]", "a=1", "", "[B]"}},
  };
  // Each case is copied so KeepSections can change its lines.
  for (auto c : cases) {
    TStringStore::KeepSections(c.lines, c.keep);
    EXPECT_EQ(c.lines, c.expected) << c.name;
  }
}

struct TCopyCase {
  const char* name;
  std::string from, to;
  bool copied;
  TLines expected;
};

// The source section is found with case ignored. Its non-empty lines go to the end under the new
// header, with no empty line before it. Empty names, names equal apart from case, an existing
// target and a missing source all return false and leave the lines as they were.
TEST(StringStoreSectionTest, CopySectionAppendsTheNonEmptyLinesUnderTheNewName) {
  const TLines base = {"[Task1]", "txtA.Text='1'", "", "chkB.Checked=True", "", "[Task2]", "x=1"};
  const std::vector<TCopyCase> cases = {
      {"copied to the end",
       "task1",
       "Task3",
       true,
       {"[Task1]", "txtA.Text='1'", "", "chkB.Checked=True", "", "[Task2]", "x=1", "[Task3]", "txtA.Text='1'",
        "chkB.Checked=True"}},
      {"empty source name", "", "Task3", false, base},
      {"empty target name", "Task1", "", false, base},
      {"same names without regard to case", "Task1", "TASK1", false, base},
      {"target exists", "Task1", "task2", false, base},
      {"source missing", "Task9", "Task3", false, base},
  };
  for (const auto& c : cases) {
    TLines lines = base;
    EXPECT_EQ(TStringStore::CopySection(lines, c.from, c.to), c.copied) << c.name;
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

// --- Settings files

class StringStoreFileTest : public TTempDirTest {};

// The file starts with the mark FF FE and holds UTF-16 little-endian text with CRLF line ends. So
// the UTF-8 input C3 A9 is stored as the single unit E9 00. The directory listing shows no other
// file beside the settings.
TEST_F(StringStoreFileTest, FileIsUtf16LittleEndianWithMarkAndCrLfAndMode0600) {
  TTextPage page({{"txtA", "\xC3\xA9"}});
  const auto file = Path("settings.txt");
  TStringStore::WriteSectionToFile(page.Owner(), file, "P", page.Controls());
  // Lengths are given because the literals hold zero bytes: "[P]\r\n" is 5 units or 10 bytes, and
  // "txtA.Text='\xE9'\r\n" is 15 units or 30 bytes.
  const std::string expected = std::string("\xFF\xFE", 2) + std::string("[\0P\0]\0\r\0\n\0", 10) +
                               std::string("t\0x\0t\0A\0.\0T\0e\0x\0t\0=\0'\0\xE9\0'\0\r\0\n\0", 30);
  EXPECT_EQ(ReadFile(file), expected);
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(test::ListDir(Dir()),
            (std::vector<std::string>{"cache", "config", "program", "settings.txt", "work"}))
      << "no work file left beside the settings";
}

// The file already holds section O with k=v, and the write must keep it. Writing the same state
// twice must give the same bytes.
TEST_F(StringStoreFileTest, WrittenFileReadsBackAndSecondWriteLeavesItUnchanged) {
  TTextPage page({{"txtA", "it's"}, {"memo", "x\r\ny"}});
  const auto file = Path("sub/settings.txt");
  // "[O]\r\nk=v\r\n" is 10 units, so 20 bytes after the 2-byte mark.
  WriteFile(file, std::string("\xFF\xFE", 2) + std::string("[\0O\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 20));
  TStringStore::WriteSectionToFile(page.Owner(), file, "Page", page.Controls());
  const std::string once = ReadFile(file);
  TStringStore::WriteSectionToFile(page.Owner(), file, "Page", page.Controls());
  EXPECT_EQ(ReadFile(file), once);

  // The names differ in case from the saved keys ("MEMO" against "memo") and still match.
  TTextPage reread({{"txtA", ""}, {"MEMO", ""}});
  EXPECT_TRUE(TStringStore::ReadSectionFromFile(reread.Owner(), file, "page"));
  EXPECT_EQ(reread.TextOf(0), "it's");
  EXPECT_EQ(reread.TextOf(1), "x\r\ny");
  EXPECT_TRUE(TStringStore::ReadSectionFromFile(reread.Owner(), file, "O")) << "the other section survived";
}

struct TEncodingCase {
  const char* name;
  std::string bytes;
  std::string expectedText;
};

// Reading handles both byte orders of UTF-16 with their marks. It also reads UTF-8 with or without
// a mark, and text that is not UTF-8 as Windows-1252, whose E9 and 80 bytes come out as the UTF-8
// shown. CRLF, LF or CR may end lines, and the last line needs no break.
TEST_F(StringStoreFileTest, EveryEncodingOfASettingsFileIsRead) {
  const std::vector<TEncodingCase> cases = {
      {"UTF-8 without mark",
       "[P]\r\ntxtA.Text='Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC'\r\n",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC"},
      {"UTF-8 with mark, LF only", "\xEF\xBB\xBF[P]\ntxtA.Text='\xC3\xA9'", "\xC3\xA9"},
      {"Windows-1252 without mark", "[P]\r\ntxtA.Text='caf\xE9 \x80'\r\n", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-16 big-endian",
       std::string("\xFE\xFF\0[\0P\0]\0\n\0t\0x\0t\0A\0.\0T\0e\0x\0t\0=\0'\0\xE9\0'", 36), "\xC3\xA9"},
      {"UTF-16 little-endian, CR only",
       std::string("\xFF\xFE[\0P\0]\0\r\0t\0x\0t\0A\0.\0T\0e\0x\0t\0=\0'\0Z\0'\0", 36), "Z"},
  };
  for (const auto& c : cases) {
    const auto file = Path("enc.txt");
    WriteFile(file, c.bytes);
    // A fresh page for each case, so a value left by an earlier case cannot pass the check.
    TTextPage page({{"txtA", "unset"}});
    EXPECT_TRUE(TStringStore::ReadSectionFromFile(page.Owner(), file, "P")) << c.name;
    EXPECT_EQ(page.TextOf(0), c.expectedText) << c.name;
  }
}

// A missing file, a directory and a dangling link all return false and leave the control's text
// untouched.
TEST_F(StringStoreFileTest, MissingOrUnreadableFileLeavesTheControls) {
  TTextPage page({{"txtA", "kept"}});
  EXPECT_FALSE(TStringStore::ReadSectionFromFile(page.Owner(), Path("missing.txt"), "P"));
  std::filesystem::create_directories(Path("adir"));
  EXPECT_FALSE(TStringStore::ReadSectionFromFile(page.Owner(), Path("adir"), "P"));
  std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
  EXPECT_FALSE(TStringStore::ReadSectionFromFile(page.Owner(), Path("dangling"), "P"));
  EXPECT_EQ(page.TextOf(0), "kept");
}

// The new text is longer than the old, so a partial write would show in the bytes. Each pass fails
// a different step, the write or the rename, with ENOSPC, and the call must throw EOSError. The
// file must keep its old bytes and no work file may remain.
TEST_F(StringStoreFileTest, FailedWriteLeavesThePreviousFileWhole) {
  TTextPage page({{"txtA", "old"}});
  const auto file = Path("settings.txt");
  TStringStore::WriteSectionToFile(page.Owner(), file, "P", page.Controls());
  const std::string before = ReadFile(file);
  page.SetTextOf(0, std::string(5000, 'n'));

  for (const auto op : {test::TFaultyFileSystem::TOp::Write, test::TFaultyFileSystem::TOp::Rename}) {
    test::TFaultyFileSystem faulty;
    faulty.Fail(op, "settings.txt", 1, ENOSPC);
    TScopedFileSystem scope(faulty);
    EXPECT_THROW(TStringStore::WriteSectionToFile(page.Owner(), file, "P", page.Controls()), EOSError);
  }
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_EQ(test::ListDir(Dir()),
            (std::vector<std::string>{"cache", "config", "program", "settings.txt", "work"}));
}

// A directory at the settings path cannot be read, so the write throws and the directory is still
// there afterwards.
TEST_F(StringStoreFileTest, ExistingFileThatCannotBeReadIsNotOverwritten) {
  TTextPage page({{"txtA", "x"}});
  std::filesystem::create_directories(Path("settings.txt"));
  EXPECT_THROW(TStringStore::WriteSectionToFile(page.Owner(), Path("settings.txt"), "P", page.Controls()),
               EOSError);
  EXPECT_TRUE(std::filesystem::is_directory(Path("settings.txt")));
}

// Writing through the link must update the file it points to and leave the link in place, which
// the read from the real path confirms.
TEST_F(StringStoreFileTest, SymbolicLinkToTheSettingsStaysALink) {
  TTextPage page({{"txtA", "x"}});
  WriteFile(Path("real/settings.txt"), "[Other]\r\nk=v\r\n");
  std::filesystem::create_symlink(Path("real/settings.txt"), Path("link.txt"));
  TStringStore::WriteSectionToFile(page.Owner(), Path("link.txt"), "P", page.Controls());
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.txt")));
  TTextPage reread({{"txtA", ""}});
  EXPECT_TRUE(TStringStore::ReadSectionFromFile(reread.Owner(), Path("real/settings.txt"), "P"));
  EXPECT_EQ(reread.TextOf(0), "x");
}

}  // namespace
}  // namespace brenvik
