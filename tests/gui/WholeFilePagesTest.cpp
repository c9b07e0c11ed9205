// SPDX-License-Identifier: GPL-3.0-or-later
// Split File, Join Lists, Randomize Lists and System Actions run from their pages in the main
// window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/pages/SplitFrame.h"
#include "ui/pages/SystemActionFrame.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;

class WholeFilePagesTest : public test::TMainWindowTest {};

TEST_F(WholeFilePagesTest, SplitFileListsThePartsWithTheirTotal) {
  ASSERT_TRUE(window_->SelectAction("Split File"));
  std::string text;
  // Ten addresses split three per file give 3+3+3+1, so there are four parts.
  for (int i = 1; i <= 10; ++i) text += "a" + std::to_string(i) + "@x.com\r\n";
  WriteFile(Path("list.txt"), text);
  std::filesystem::create_directories(Path("parts"));
  SetPath("txtInputFileName", Path("list.txt"));
  // The parts are named from part.txt, with a four-digit counter inserted before the extension.
  SetPath("txtOutputFileName", Path("parts") / "part.txt");
  Find<QLineEdit>("txtNumberOfAddresses")->setText("3");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ListDir(Path("parts")),
            (std::vector<std::string>{"part0001.txt", "part0002.txt", "part0003.txt", "part0004.txt"}));
  auto* results = Find<QTreeWidget>("lvResultFiles");
  ASSERT_EQ(results->topLevelItemCount(), 4);
  // The fourth and last row of the result list is the last part.
  EXPECT_TRUE(results->topLevelItem(3)->text(0).endsWith("part0004.txt"));
  // After the run, the result group's title carries a ": " suffix.
  EXPECT_TRUE(Find<QGroupBox>("grpResult")->title().contains(": "));
  // CounterName inserts 0001 before the extension, but a name that already ends in digits, such as
  // part07, comes back unchanged.
  EXPECT_EQ(TSplitFrame::CounterName("/d/out.txt"), "/d/out0001.txt");
  EXPECT_EQ(TSplitFrame::CounterName("/d/part07.txt"), "/d/part07.txt");
}

TEST_F(WholeFilePagesTest, JoinListsJoinsPickedFieldsWithTheChosenDelimiter) {
  ASSERT_TRUE(window_->SelectAction("Join Lists"));
  WriteFile(Path("first.txt"), "a,b,c\r\nd,e,f\r\n");
  WriteFile(Path("second.txt"), "x\r\ny\r\nz\r\n");
  SetPath("txtFirstFileName", Path("first.txt"));
  SetPath("txtSecondFileName", Path("second.txt"));
  SetPath("txtOutputFileName", Path("joined.txt"));
  Find<QCheckBox>("chkFieldsFirst")->setChecked(true);
  // Fields are taken in the order given, so "a,b,c" becomes "c\ta" before the second file's line
  // is appended.
  Find<QLineEdit>("txtFieldsFirst")->setText("3,1");
  Find<QAbstractButton>("rbTabDelimiter")->setChecked(true);
  // The second file has one line more than the first, and this box keeps it, so "z" is written
  // alone.
  Find<QCheckBox>("chkAllSecondLines")->setChecked(true);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("joined.txt")), "c\ta\tx\r\nf\td\ty\r\nz\r\n");
}

TEST_F(WholeFilePagesTest, RandomizeListsShufflesInPlace) {
  ASSERT_TRUE(window_->SelectAction("Randomize Lists"));
  std::string text;
  for (int i = 10; i < 60; ++i) text += "u" + std::to_string(i) + "@x.com\r\n";
  WriteFile(Path("list.txt"), text);
  AddInputFile(Path("list.txt"));
  // The output goes back into the input file itself.
  Find<QCheckBox>("chkSameAsInput")->setChecked(true);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  const std::string result = ReadFile(Path("list.txt"));
  // The order changed but the bytes did not: same size, and a permutation of the original.
  EXPECT_NE(result, text);
  EXPECT_EQ(result.size(), text.size());
  EXPECT_TRUE(std::is_permutation(result.begin(), result.end(), text.begin()));
}

TEST_F(WholeFilePagesTest, SystemActionsShowsCommandOutputInTheConsoleBox) {
  ASSERT_TRUE(window_->SelectAction("System Actions"));
  // The ";" line is a comment and is not run. The missing command is reported as a failure with
  // error 2.
  Find<QPlainTextEdit>("memSystemActions")
      ->setPlainText("; a comment\nprintf \"hello world\"\nbrenvik-missing-cmd");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  auto* page = static_cast<TSystemActionFrame*>(window_->CurrentPage());
  QApplication::processEvents();
  // Each command is echoed before its output. printf prints no newline, so the next echo follows
  // directly on the same line.
  EXPECT_EQ(page->ConsoleText().toStdString(),
            "printf \"hello world\"\nhello worldbrenvik-missing-cmd\nCommand failed. Error 2\n");
}

}  // namespace
}  // namespace brenvik
