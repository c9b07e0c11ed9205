// SPDX-License-Identifier: GPL-3.0-or-later
// The Automation page offscreen: task files it writes, the task list commands, the start check
// and the lock of the unattended-run window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "settings/StringStore.h"
#include "ui/pages/AutoFrame.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

// The pages are registered so that the catalogue can build the Automation and Sort Lists frames by
// their titles.
class AutoFrameTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
  }

  // The static_cast relies on the catalogue returning a TAutoFrame for "Automation". The caller
  // owns the frame, which has no parent widget.
  std::unique_ptr<TAutoFrame> CreateAutoPage() {
    return std::unique_ptr<TAutoFrame>(static_cast<TAutoFrame*>(
        TFrameCatalogue::Instance().CreateActionFrame("Automation", &engine_, nullptr)));
  }

  // Gives task `index` of `page` the state of a Sort Lists page with `input` listed (none when
  // empty), sorted in place, as the Edit Task dialog's OK does.
  void EditSortTask(TAutoFrame& page, int index, const QString& input, const QString& description) {
    // The Sort Lists frame starts from whatever section the task already has in the task file's
    // lines. The found flag is not checked, because a new task has no section yet.
    std::unique_ptr<TActionFrameTemplate> sort(
        TFrameCatalogue::Instance().CreateActionFrame("Sort Lists", &engine_, nullptr));
    bool found = false;
    sort->LoadState(page.TaskFile().Tasks[static_cast<size_t>(index)].SectionId, page.TaskFile().Lines,
                    found);
    if (!input.isEmpty())
      sort->findChild<TListView*>(QStringLiteral("lvInputFiles"))->AppendItem(input, {"N/A"});
    sort->findChild<QCheckBox*>(QStringLiteral("chkSortByDomain"))->setChecked(true);
    sort->findChild<QCheckBox*>(QStringLiteral("chkSameAsInput"))->setChecked(true);
    // Writes the frame's state into the section of task `index` and sets its description.
    page.StoreTaskState(index, *sort, description);
  }

  // The one engine handed to every frame this fixture creates.
  TMailListUtils engine_;
};

// The counter shows ticked/total tasks followed by the file name. Unticking task 0 of two turns it
// into " 1/2".
TEST_F(AutoFrameTest, TaskFileWrittenByThePageReadsBackWithTheSameTasksAndStates) {
  const QString name = QString::fromStdString(Path("night.aut").string());
  auto page = CreateAutoPage();
  page->OpenTaskFile(name);
  EXPECT_TRUE(std::filesystem::exists(Path("night.aut"))) << "a missing task file is created";
  EXPECT_EQ(page->CounterLabel()->text(), " 0/0 tasks. " + name);
  ASSERT_EQ(page->AddTask("Sort Lists", "Sort Lists", "first"), 0);
  ASSERT_EQ(page->AddTask("Sort Lists", "Sort Lists", "second"), 1);
  EditSortTask(*page, 1, "/lists/a.txt", "second, edited");
  EXPECT_TRUE(page->SetTaskTick(0, false));
  EXPECT_TRUE(page->Modified());
  EXPECT_EQ(page->CounterLabel()->text(), " 1/2 tasks. " + name);
  TLines settings;
  page->SaveState(settings);  // saves the modified task file too
  EXPECT_FALSE(page->Modified());
  EXPECT_EQ(settings.at(1), "txtAutoFileName.Text=" + TStringStore::EncodeValue(name.toStdString()));

  auto reread = CreateAutoPage();
  bool found = false;
  // A fresh page given only the settings reopens the same task file, so its tasks and their
  // sections match.
  reread->LoadState("AutoFrame", settings, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(reread->TaskFile().Tasks, page->TaskFile().Tasks);
  EXPECT_EQ(reread->TaskFile().Tasks[1].Description, "second, edited");
  const TLines& lines = reread->TaskFile().Lines;
  // The slice runs from the section's first line up to SectionEnd, so only task 1's keys are
  // searched.
  const auto section = TStringStore::FindSection(lines, reread->TaskFile().Tasks[1].SectionId);
  ASSERT_TRUE(section.has_value());
  const TLines sectionLines(lines.begin() + static_cast<long>(*section),
                            lines.begin() + static_cast<long>(TStringStore::SectionEnd(lines, *section)));
  EXPECT_NE(std::find(sectionLines.begin(), sectionLines.end(), "chkSortByDomain.Checked=True"),
            sectionLines.end());
  // A list row is stored as its columns, the path and "N/A", joined by #13#10 (CR LF).
  EXPECT_NE(
      std::find(sectionLines.begin(), sectionLines.end(), "lvInputFiles.Items[0]='/lists/a.txt'#13#10'N/A'"),
      sectionLines.end());
  // Task 1 is ticked and has its input, so Start is allowed. With no tick left, it is not.
  EXPECT_TRUE(reread->IsStartEnabled());
  reread->SetAllTicks(false);
  EXPECT_FALSE(reread->IsStartEnabled());
}

// The copy gets its own section id. Editing it writes only that section, and the original, never
// edited, still has none.
TEST_F(AutoFrameTest, CopyKeepsTheOriginalsStateAndRemovedTasksLoseTheirSection) {
  auto page = CreateAutoPage();
  page->OpenTaskFile(QString::fromStdString(Path("t.aut").string()));
  page->AddTask("Sort Lists", "Sort Lists", "original");
  const TLines before = page->TaskFile().Lines;
  const int copy = page->CopyTask(0);
  ASSERT_EQ(copy, 1);
  const std::string originalId = page->TaskFile().Tasks[0].SectionId;
  EditSortTask(*page, copy, "/lists/copy.txt", "copy");
  auto original = TStringStore::FindSection(page->TaskFile().Lines, originalId);
  EXPECT_FALSE(original.has_value()) << "the original had no state yet";
  EXPECT_EQ(page->TaskFile().Tasks[0].Description, "original");

  // Only row 1 is selected, so RemoveSelectedTasks drops just the copy.
  page->TaskList()->clearSelection();
  page->TaskList()->Item(1)->setSelected(true);
  page->RemoveSelectedTasks();
  page->SaveTaskFile(QString::fromStdString(Path("t.aut").string()));
  TTaskFile read;
  ASSERT_TRUE(read.Load(Path("t.aut")));
  ASSERT_EQ(read.Tasks.size(), 1u);
  EXPECT_EQ(read.Tasks[0].Description, "original");
  // No line of the saved file mentions the copy's input, so removing the task also removed its
  // section.
  for (const auto& line : read.Lines) EXPECT_EQ(line.find("copy.txt"), std::string::npos) << line;
}

// The second ticked task has no input file. Start checks every ticked task before running any, so
// the first, which is ready, does not sort a.txt either.
TEST_F(AutoFrameTest, StartRefusesWhenATickedTaskCannotStartAndNamesIt) {
  auto page = CreateAutoPage();
  page->OpenTaskFile(QString::fromStdString(Path("t.aut").string()));
  test::WriteFile(Path("a.txt"), "b@x.com\r\na@x.com\r\n");
  page->AddTask("Sort Lists", "Sort Lists", "ready");
  EditSortTask(*page, 0, QString::fromStdString(Path("a.txt").string()), "ready");
  page->AddTask("Sort Lists", "Sort Lists", "lacks input");
  EXPECT_FALSE(page->Start(nullptr, true, true));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title, "Automation");
  EXPECT_TRUE(
      prompter_.messages[0].text.startsWith("Can not perform task \"Sort Lists\" because of not all the "
                                            "required properties where filled properly."));
  // The message carries the task's description to tell the user which of the like-named tasks
  // failed.
  EXPECT_TRUE(prompter_.messages[0].text.contains("Task description: lacks input"))
      << prompter_.messages[0].text.toStdString();
  EXPECT_EQ(test::ReadFile(Path("a.txt")), "b@x.com\r\na@x.com\r\n") << "nothing runs";
}

// The offered actions leave out Automation itself and both Count Addresses actions, and the
// Automation page says it cannot be a task.
TEST_F(AutoFrameTest, AddTaskOffersOnlyActionsThatCanBeTasks) {
  const auto actions = TAutoFrame::TaskActions();
  EXPECT_FALSE(actions.empty());
  for (const auto& [title, caption] : actions) {
    EXPECT_NE(title, "Automation");
    EXPECT_NE(title, "Count Addresses");
    EXPECT_NE(title, "Count Addresses (Into File)");
  }
  auto page = CreateAutoPage();
  EXPECT_FALSE(page->CanBeTask());
}

// While SetRunning(true) holds, ticks cannot change by call or by the list, the rows lose their
// user tick flag, and AddTask refuses with -1.
TEST_F(AutoFrameTest, LockedPageRefusesTickChangesAndEdits) {
  auto page = CreateAutoPage();
  page->OpenTaskFile(QString::fromStdString(Path("t.aut").string()));
  page->AddTask("Sort Lists", "Sort Lists", "one");
  page->SetRunning(true);
  EXPECT_FALSE(page->SetTaskTick(0, false));
  page->TaskList()->SetChecked(0, false);  // as a click on the tick would
  EXPECT_TRUE(page->TaskList()->IsChecked(0));
  EXPECT_TRUE(page->TaskFile().Tasks[0].Checked);
  EXPECT_FALSE(page->TaskList()->Item(0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(page->AddTask("Sort Lists", "Sort Lists", "two"), -1);
  EXPECT_EQ(page->TaskFile().Tasks.size(), 1u);
}

}  // namespace
}  // namespace brenvik
