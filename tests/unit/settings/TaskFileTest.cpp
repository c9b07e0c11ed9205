// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TaskFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "settings/StringStore.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// The fixture's helpers work on TTaskFile::Lines directly, standing in for the pages' own state
// writing.
class TaskFileTest : public test::TTempDirTest {
 protected:
  // Appends a section with one line, as a page's SaveState would.
  static void AddState(TTaskFile& file, const std::string& section, const std::string& line) {
    // The empty line comes before the header, matching the separator WriteSection puts before an
    // appended section.
    file.Lines.push_back("");
    file.Lines.push_back("[" + section + "]");
    file.Lines.push_back(line);
  }
  // Returns the non-empty lines between the header and SectionEnd, without the header. It returns
  // nothing when the section is missing.
  static std::vector<std::string> SectionLines(const TLines& lines, const std::string& section) {
    std::vector<std::string> result;
    const auto start = TStringStore::FindSection(lines, section);
    if (!start) return result;
    for (size_t i = *start + 1; i < TStringStore::SectionEnd(lines, *start); ++i)
      if (!lines[i].empty()) result.push_back(lines[i]);
    return result;
  }
};

// "-autorun" matches in any case and takes its value either after the first "=" or from the next
// parameter. The last match wins. "-autorun" as the final parameter, or with extra letters such as
// "-autorunx", gives no file.
TEST_F(TaskFileTest, AutorunFileFromTheCommandLine) {
  using TParameters = std::vector<std::string>;
  const struct {
    TParameters parameters;
    std::optional<std::string> file;
  } cases[] = {
      {{"-AUTORUN=C:\\jobs\\night.aut"}, "C:\\jobs\\night.aut"},
      {{"-autorun", "C:\\jobs\\night.aut"}, "C:\\jobs\\night.aut"},
      {{"-x", "-AutoRun", "/jobs/a=b.aut", "-y"}, "/jobs/a=b.aut"},
      {{"-autorun=/a.aut", "-autorun", "/b.aut"}, "/b.aut"},
      {{"-autorun=x=y"}, "x=y"},
      {{"/jobs/night.aut", "-autorun"}, std::nullopt},
      {{"-autorunx", "/a.aut"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindAutorunFile(c.parameters), c.file) << ::testing::PrintToString(c.parameters);
}

// 200 ids must all be braced upper-case hex GUIDs and all differ.
TEST_F(TaskFileTest, SectionIdsAreBracedUpperCaseGuidsAndDiffer) {
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = NewTaskSectionId();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

// Save writes UTF-16 little-endian with a mark and CRLF. AutoFrame holds three lines per task, so
// two tasks give six. Items[i] encodes caption, description, section id and action title as lines,
// with the description's quotes doubled. list[3] is Items[1], which is not checked here.
TEST_F(TaskFileTest, WrittenFileReadsBackWithTheSameTasksAndStates) {
  TTaskFile file;
  const int sort = file.AddTask("Sort Lists", "Sort Lists", "nightly, 'quoted'");
  const int second = file.AddTask("Split File", "Split File", "");
  file.Tasks[second].Checked = false;
  file.Tasks[second].ImageIndex = 3;
  AddState(file, file.Tasks[sort].SectionId, "chkSortByDomain.Checked=True");
  AddState(file, file.Tasks[second].SectionId, "txtInputFile.Text='/tmp/a b.txt'");
  const auto name = Path("jobs/night.aut");
  file.Save(name);

  const std::string bytes = ReadFile(name);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
  EXPECT_NE(bytes.find(std::string("\r\0\n\0", 4)), std::string::npos);

  TTaskFile read;
  ASSERT_TRUE(read.Load(name));
  EXPECT_EQ(read.Tasks, file.Tasks);
  EXPECT_EQ(SectionLines(read.Lines, read.Tasks[0].SectionId),
            std::vector<std::string>{"chkSortByDomain.Checked=True"});
  EXPECT_EQ(SectionLines(read.Lines, read.Tasks[1].SectionId),
            std::vector<std::string>{"txtInputFile.Text='/tmp/a b.txt'"});
  const auto list = SectionLines(read.Lines, "AutoFrame");
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], "lvTasks.Items[0]='Sort Lists'#13#10'nightly, ''quoted'''#13#10'" +
                         file.Tasks[0].SectionId + "'#13#10'Sort Lists'");
  EXPECT_EQ(list[1], "lvTasks.Checked[0]=True");
  EXPECT_EQ(list[2], "lvTasks.ImageIndex[0]=0");
  EXPECT_EQ(list[4], "lvTasks.Checked[1]=False");
  EXPECT_EQ(list[5], "lvTasks.ImageIndex[1]=3");
}

// A failed Load leaves both Tasks and Lines empty.
TEST_F(TaskFileTest, MissingFileGivesNoTasks) {
  TTaskFile file;
  EXPECT_FALSE(file.Load(Path("none.aut")));
  EXPECT_TRUE(file.Tasks.empty());
  EXPECT_TRUE(file.Lines.empty());
}

// The file is 8-bit with no mark. An item with one line uses its caption as action title, and the
// second line is the description. A task with no Checked line counts as checked, so only one of
// the two is.
TEST_F(TaskFileTest, ItemWithoutSubItemsTakesItsCaptionAsActionTitle) {
  WriteFile(Path("old.aut"),
            "[AutoFrame]\r\nlvTasks.Items[0]='Sort Lists'\r\nlvTasks.Items[1]='Split'#13#10'd'\r\n"
            "lvTasks.Checked[1]=False\r\n");
  TTaskFile file;
  ASSERT_TRUE(file.Load(Path("old.aut")));
  ASSERT_EQ(file.Tasks.size(), 2u);
  EXPECT_EQ(file.Tasks[0].ActionTitle, "Sort Lists");
  EXPECT_TRUE(file.Tasks[0].Checked);
  EXPECT_EQ(file.Tasks[1].ActionTitle, "Split");
  EXPECT_EQ(file.Tasks[1].Description, "d");
  EXPECT_FALSE(file.Tasks[1].Checked);
  EXPECT_EQ(file.CheckedCount(), 1);
}

// The copy gets its own section id and a copy of the original's state lines, so a write to one
// section leaves the other unchanged.
TEST_F(TaskFileTest, CopyHasItsOwnStateAndDeletedTasksLoseTheirSectionOnSave) {
  TTaskFile file;
  const int first = file.AddTask("Sort Lists", "Sort Lists", "first");
  AddState(file, file.Tasks[first].SectionId, "chkSortByDomain.Checked=False");
  const int copy = file.CopyTask(first, "Sort Lists");
  const std::string firstId = file.Tasks[first].SectionId;
  const std::string copyId = file.Tasks[copy].SectionId;
  EXPECT_NE(copyId, firstId);
  EXPECT_EQ(file.Tasks[copy].Description, "first");
  EXPECT_EQ(SectionLines(file.Lines, copyId), std::vector<std::string>{"chkSortByDomain.Checked=False"});

  // Changing the copy's state leaves the original's section as it was.
  struct TOwner : TStateControlSet {
  } owner;
  TCheckValue tick(true);
  owner.Emplace<TCheckBinding>("chkSortByDomain", tick);
  TStringStore::WriteSection(owner, file.Lines, copyId, owner.Controls());
  EXPECT_EQ(SectionLines(file.Lines, copyId), std::vector<std::string>{"chkSortByDomain.Checked=True"});
  EXPECT_EQ(SectionLines(file.Lines, firstId), std::vector<std::string>{"chkSortByDomain.Checked=False"});

  // Only the task entry is erased here. Its section is gone once Save has run and the file is
  // loaded, and FindTask then gives -1 for it.
  file.Tasks.erase(file.Tasks.begin() + first);
  file.Save(Path("t.aut"));
  TTaskFile read;
  ASSERT_TRUE(read.Load(Path("t.aut")));
  ASSERT_EQ(read.Tasks.size(), 1u);
  EXPECT_EQ(read.Tasks[0].SectionId, copyId);
  EXPECT_FALSE(TStringStore::FindSection(read.Lines, firstId).has_value());
  EXPECT_TRUE(TStringStore::FindSection(read.Lines, copyId).has_value());
  EXPECT_EQ(read.FindTask(copyId), 0);
  EXPECT_EQ(read.FindTask(firstId), -1);
}

}  // namespace
}  // namespace brenvik
