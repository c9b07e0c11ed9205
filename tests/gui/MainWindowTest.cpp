// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "engine/MailListUtils.h"
#include "engine/io/TextLines.h"
#include "gui/GuiFixture.h"
#include "gui/TextFit.h"
#include "settings/StringStore.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/ActionBar.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Builds the main window only when a test asks for it, so a test can write the settings file first
// (as the stop test does) or open a second window over the same file to see what the first one
// saved on closing.
class MainWindowTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
    // Each test has its own settings path, and the window both reads and writes it; nothing is on
    // disk there until a window or the test writes it.
    settings_ = Path("config/settings.txt");
  }
  void TearDown() override {
    // The window goes first because destroying it writes the page states to settings_; this
    // happens before the base fixture tears down.
    window_.reset();
    TGuiTest::TearDown();
  }

  // The new window is constructed before the assignment destroys any earlier one, so the old
  // window's closing write would come after the new window has read settings_. A test that reopens
  // must therefore reset window_ itself first, as the restart test does.
  TMainForm& OpenWindow() {
    window_ = std::make_unique<TMainForm>(settings_);
    // The engine's work files go to the test's own "temp" folder, which lets the stop test check
    // that none are left behind.
    window_->Engine().TempDir = Path("temp");
    window_->show();
    // Lets the pending show and layout events run before the test reads or clicks controls.
    QApplication::processEvents();
    return *window_;
  }

  template <class TWidget>
  TWidget* Find(const char* name) {
    // Searches only the current page, so after SelectAction the names resolve to the new page's
    // controls. A missing name records a failure and yields null.
    auto* widget = window_->CurrentPage()->findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Pumps the event loop until the process has reported its end (the worker hands its
  // notifications over through the loop).
  void WaitForEnd() {
    // Waits at most 60000 ms. Each pass handles events for up to 20 ms, which is how the worker's
    // notifications reach the window.
    QElapsedTimer timer;
    timer.start();
    const auto ended = [&] {
      // Both conditions are needed: the run flag must be down and the status line must hold a
      // "Process ..." text.
      return !window_->Running() && window_->StatusLine()->text().startsWith("Process ");
    };
    while (!ended() && timer.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // ASSERT_TRUE leaves only WaitForEnd, so the calling test still goes on to its own checks
    // after a timeout.
    ASSERT_TRUE(ended()) << "the process did not end";
  }

  // The scripted dialog hands out the queued list when "Add Files" opens it, so the list must be
  // pushed before the click.
  void AddInputs(const QStringList& files) {
    prompter_.fileLists.push_back(files);
    QTest::mouseClick(Find<QPushButton>("btnAddFiles"), Qt::LeftButton);
  }

  std::filesystem::path settings_;
  std::unique_ptr<TMainForm> window_;
};

TEST_F(MainWindowTest, FirstStartShowsTheFirstCatalogueEntryWithItsDefaults) {
  TMainForm& window = OpenWindow();
  ASSERT_NE(window.CurrentPage(), nullptr);
  EXPECT_EQ(window.CurrentPage()->GetActionTitle(), TFrameCatalogue::Instance().FrameClassAt(0)->ActionTitle);
  EXPECT_EQ(window.ActionBar().ActiveItemId(), 0);
  EXPECT_FALSE(window.StartButton()->isEnabled()) << "no input yet";
  EXPECT_TRUE(window.windowTitle().startsWith("Brenvik "));
  test::ExpectActionCaptionsFit(window.ActionBar(), "action bar");
}

TEST_F(MainWindowTest, SortListsRunsFromThePageAndReportsCompletion) {
  TMainForm& window = OpenWindow();
  ASSERT_TRUE(window.SelectAction("Sort Lists"));
  const auto input = Path("list.txt");
  // Input c, a, b, a with a duplicated. Sorting with duplicates removed (ticked by default, see
  // below) gives a, b, c.
  WriteFile(input, "c@x.com\r\na@x.com\r\nb@x.com\r\na@x.com\r\n");
  AddInputs({QString::fromStdString(input.string())});
  // Writes the result back over the input file, which is why the expectation below reads the input
  // path.
  Find<QCheckBox>("chkSameAsInput")->setChecked(true);
  EXPECT_TRUE(Find<QCheckBox>("chkRemoveDuplicates")->isChecked());
  ASSERT_TRUE(window.StartButton()->isEnabled());

  QTest::mouseClick(window.StartButton(), Qt::LeftButton);
  WaitForEnd();
  EXPECT_EQ(ReadFile(input), "a@x.com\r\nb@x.com\r\nc@x.com\r\n");
  EXPECT_EQ(window.ProcessLine()->text(), "Sort Lists:");
  EXPECT_EQ(window.StatusLine()->text(), "Process completed.");
  EXPECT_TRUE(window.StartButton()->isVisible());
  EXPECT_TRUE(window.StartButton()->isEnabled());
  EXPECT_FALSE(window.StopButton()->isVisible());
  // No message box was shown during the run.
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.LastMessage().toStdString();
  // Starting wrote the page states before the work began.
  TLines lines;
  // The settings file is read while the window is still open, so this proves the page state is
  // written when Start is pressed, not only on close.
  ASSERT_TRUE(LoadTextLines(settings_, lines));
  EXPECT_TRUE(TStringStore::FindSection(lines, "SortFrame").has_value());
}

TEST_F(MainWindowTest, StopEndsTheSortAndLeavesTheInputIntact) {
  std::string content;
  for (int64_t i = 400000; i > 0; --i)
    content += "user" + std::to_string(i * 7919 % 1000003) + "@example.com\r\n";
  const auto input = Path("big.txt");
  WriteFile(input, content);

  // Small runs make the sort long enough to be stopped in the middle.
  SaveTextLinesPrivately(settings_,
                         {"[FrmOptions]", "chkAutoMem.Checked=False", "txtMergeMaxLines.Text='1000'"});
  // The settings are written before the window exists so that it reads the 1000-line limit; 400000
  // lines then sort in many small runs.
  TMainForm& window = OpenWindow();
  ASSERT_TRUE(window.SelectAction("Sort Lists"));
  AddInputs({QString::fromStdString(input.string())});
  Find<QCheckBox>("chkSameAsInput")->setChecked(true);
  TMLProcess& process = window.Engine().GetProcess();
  // Wraps the window's own progress handler so it still runs. Stop is clicked at the first
  // progress with Position > 0, and the enabled check skips the click whenever Stop is not
  // enabled.
  process.OnProgress = [&, old = process.OnProgress](TMLProcess& p) {
    if (old) old(p);
    if (p.Position > 0 && window.StopButton()->isEnabled()) window.StopButton()->click();
  };
  QTest::mouseClick(window.StartButton(), Qt::LeftButton);
  WaitForEnd();
  EXPECT_EQ(window.StatusLine()->text(), "Process terminated.");
  // A stopped in-place sort must leave the original content byte for byte.
  EXPECT_TRUE(ReadFile(input) == content) << "the input changed";
  EXPECT_TRUE(test::ListDir(Path("temp")).empty()) << "work files left behind";
}

TEST_F(MainWindowTest, RestartRestoresTheSelectedActionAndThePageState) {
  {
    TMainForm& window = OpenWindow();
    ASSERT_TRUE(window.SelectAction("Sort Lists"));
    Find<QCheckBox>("chkCountDuplicates")->setChecked(true);
    Find<QLineEdit>("txtOutputFileName")->setText("/data/out.txt");
    // Reset by hand so this window saves before the next OpenWindow constructs a window that reads
    // settings_.
    window_.reset();  // closing writes every page's state
  }
  TMainForm& window = OpenWindow();
  ASSERT_NE(window.CurrentPage(), nullptr);
  EXPECT_EQ(window.CurrentPage()->GetActionTitle(), "Sort Lists");
  EXPECT_TRUE(Find<QCheckBox>("chkCountDuplicates")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("txtOutputFileName")->text(), "/data/out.txt");
}

TEST_F(MainWindowTest, MissingInputShowsNotFoundAndStartsNothing) {
  TMainForm& window = OpenWindow();
  ASSERT_TRUE(window.SelectAction("Sort Lists"));
  auto* list = Find<TListView>("lvInputFiles");
  // Placed straight into the list rather than through the scripted dialog, so the file never has
  // to exist.
  list->AppendItem(QString::fromStdString(Path("missing.txt").string()), {"N/A"});
  Find<QCheckBox>("chkSameAsInput")->setChecked(true);
  // Recomputes Start after the list was changed directly.
  window.CurrentPage()->CheckStartEnabled();
  ASSERT_TRUE(window.StartButton()->isEnabled());
  QTest::mouseClick(window.StartButton(), Qt::LeftButton);
  // A single pass of events is enough: the refusal comes at once and no run starts.
  QApplication::processEvents();
  EXPECT_FALSE(window.Running());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title, "Sort Lists");
  EXPECT_TRUE(prompter_.messages[0].text.contains("File or directory not found."))
      << prompter_.LastMessage().toStdString();
  EXPECT_TRUE(prompter_.messages[0].text.endsWith("Can't perform operation."));
  EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileAProcessRuns) {
  std::string content;
  for (int i = 300000; i > 0; --i) content += "u" + std::to_string(i) + "@example.com\r\n";
  const auto input = Path("big.txt");
  WriteFile(input, content);
  TMainForm& window = OpenWindow();
  ASSERT_TRUE(window.SelectAction("Sort Lists"));
  AddInputs({QString::fromStdString(input.string())});
  Find<QCheckBox>("chkSameAsInput")->setChecked(true);
  bool refused = false;
  // Replaces the handler rather than wrapping it. The first call tries to close, and close()
  // returning false marks the refusal; Stop is then clicked so the run ends. After a refusal every
  // later call returns early.
  window.Engine().GetProcess().OnProgress = [&](TMLProcess&) {
    if (refused) return;
    refused = !window.close();
    QTest::mouseClick(window.StopButton(), Qt::LeftButton);
  };
  QTest::mouseClick(window.StartButton(), Qt::LeftButton);
  WaitForEnd();
  EXPECT_TRUE(refused);
  ASSERT_FALSE(prompter_.messages.empty());
  // The refusal message is the first one shown.
  EXPECT_EQ(prompter_.messages[0].text, "Can't close application until process completed.");
}

}  // namespace
}  // namespace brenvik

namespace brenvik {
namespace {

// Tests a page built on its own, without a main window.
class ListEditingTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
  }
};

TEST_F(ListEditingTest, AddingOrEditingToADuplicateNameIsRefused) {
  TMailListUtils engine;
  std::unique_ptr<TActionFrameTemplate> page(
      TFrameCatalogue::Instance().CreateActionFrame("Sort Lists", &engine, nullptr));
  bool found = false;
  // Loads the page's state from no lines at all.
  page->LoadState("SortFrame", {}, found);
  auto* list = page->findChild<TListView*>("lvInputFiles");
  ASSERT_NE(list, nullptr);
  const auto a = QString::fromStdString(Path("a.txt").string());
  const auto b = QString::fromStdString(Path("b.txt").string());
  test::WriteFile(Path("a.txt"), "x\r\n");

  // The same file twice through the dialog: one item, and the dialog says so.
  prompter_.fileLists.push_back({a, b, a});
  QTest::mouseClick(page->findChild<QPushButton*>("btnAddFiles"), Qt::LeftButton);
  ASSERT_EQ(list->Count(), 2);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  // Message format: the path, a blank line made of two CRLFs, then the reason.
  EXPECT_EQ(prompter_.messages[0].text, a + "\r\n\r\nFile already exists.");

  // Pasting or dropping it again adds nothing either.
  page->AddDroppedPaths(*list, {a});
  EXPECT_EQ(list->Count(), 2);

  // Editing b into a is refused with "Edit Filename"; the old name stays.
  list->Item(1)->setText(0, a);
  EXPECT_EQ(list->Caption(1), b);
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].title, "Edit Filename");
  // An edit to a new name is taken.
  const auto c = QString::fromStdString(Path("c.txt").string());
  // A name not yet in the list is kept and shows no message, so the count stays at 2.
  list->Item(1)->setText(0, c);
  EXPECT_EQ(list->Caption(1), c);
  EXPECT_EQ(prompter_.messages.size(), 2u);
}

}  // namespace
}  // namespace brenvik
