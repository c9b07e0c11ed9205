// SPDX-License-Identifier: GPL-3.0-or-later
// The unattended-run window: the Automation page alone, locked, settings left alone; Start runs
// the task file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "gui/GuiFixture.h"
#include "settings/StringStore.h"
#include "settings/TaskFile.h"
#include "ui/MainForm.h"
#include "ui/pages/AutoFrame.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

// Builds TMainForm with a task file name, which gives the unattended window instead of the usual
// main window.
class AutorunWindowTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
  }
  // A task file with one ticked Sort Lists task sorting `input` into `output`.
  std::string WriteJob(const std::string& input, const std::string& output) {
    TTaskFile file;
    const int index = file.AddTask("Sort Lists", "Sort Lists", "nightly");
    file.Lines = {"[" + file.Tasks[index].SectionId + "]", "chkRemoveDuplicates.Checked=True",
                  "lvInputFiles.Items[0]=" + TStringStore::EncodeValue(input), "lvInputFiles.Checked[0]=True",
                  "txtOutputFileName.Text=" + TStringStore::EncodeValue(output)};
    const std::string name = Path("night.aut").string();
    file.Save(name);
    return name;
  }
  std::filesystem::path SettingsFile() const { return Path("config/settings.txt"); }
};

TEST_F(AutorunWindowTest, ShowsTheLockedTaskListAndRunsItOnStart) {
  test::WriteFile(Path("in.txt"), "b@x.com\r\na@x.com\r\nb@x.com\r\n");
  const std::string job = WriteJob(Path("in.txt").string(), Path("out.txt").string());
  TMainForm window(SettingsFile(), job);
  window.show();
  QApplication::processEvents();
  auto* page = dynamic_cast<TAutoFrame*>(window.CurrentPage());
  ASSERT_NE(page, nullptr);
  // The page starts locked, and the menu bar stays hidden.
  EXPECT_TRUE(page->Running);
  EXPECT_FALSE(window.menuBar()->isVisible());
  ASSERT_EQ(page->TaskFile().Tasks.size(), 1u);
  EXPECT_FALSE(page->SetTaskTick(0, false));
  EXPECT_TRUE(page->TaskFile().Tasks[0].Checked);

  ASSERT_TRUE(window.StartButton()->isEnabled());
  window.StartButton()->click();
  // Closing during the run is refused, and the user is told why.
  EXPECT_FALSE(window.close()) << "closed during a run";
  EXPECT_EQ(prompter_.LastMessage(), "Can't close application until process completed.");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Both conditions are needed, since the output can exist before the run has finished. The second
  // loop shares the same 30 s deadline and waits for Start to be enabled again.
  while (!std::filesystem::exists(Path("out.txt")) || window.Running()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run did not end";
    QTest::qWait(20);
  }
  while (!window.StartButton()->isEnabled()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Start stays disabled after the run";
    QTest::qWait(20);
  }
  // Duplicates are removed and the rest sorted into the output, while the input is left as it was.
  EXPECT_EQ(test::ReadFile(Path("out.txt")), "a@x.com\r\nb@x.com\r\n");
  EXPECT_EQ(test::ReadFile(Path("in.txt")), "b@x.com\r\na@x.com\r\nb@x.com\r\n");
  window.close();
  // Even after the close, no settings file was written.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "the unattended window wrote settings";
}

// With autostart set before show, the run begins on its own and the window closes when it ends.
// The loop waits for it to disappear.
TEST_F(AutorunWindowTest, AutostartRunsAtOnceAndClosesAtTheEnd) {
  test::WriteFile(Path("in.txt"), "b@x.com\r\na@x.com\r\n");
  TMainForm window(SettingsFile(), WriteJob(Path("in.txt").string(), Path("out.txt").string()));
  window.SetAutostart(true);
  window.show();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (window.isVisible()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window did not close";
    QTest::qWait(20);
  }
  EXPECT_EQ(test::ReadFile(Path("out.txt")), "a@x.com\r\nb@x.com\r\n");
}

// A missing task file is only logged: the locked page creates no file, has no tasks and keeps
// Start disabled.
TEST_F(AutorunWindowTest, MissingTaskFileIsLogged) {
  const std::string missing = Path("none.aut").string();
  TMainForm window(SettingsFile(), missing);
  window.show();
  QApplication::processEvents();
  auto* page = dynamic_cast<TAutoFrame*>(window.CurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->TaskFile().Tasks.empty());
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a locked page creates no file";
  EXPECT_TRUE(window.LogView()->toPlainText().contains(QString::fromStdString("File not found: " + missing)))
      << window.LogView()->toPlainText().toStdString();
  EXPECT_FALSE(window.StartButton()->isEnabled());
}

}  // namespace
}  // namespace brenvik
