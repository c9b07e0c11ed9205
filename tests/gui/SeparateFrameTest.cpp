// SPDX-License-Identifier: GPL-3.0-or-later
// The Separate Emails page in the main window, offscreen: the domain list from separlst.txt on
// first show, group files and the "Result File(s)" window, the field-number refusal, and
// "Randomize Whole File".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "engine/MailListUtils.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/dialogs/FrmFileList.h"
#include "ui/pages/SeparateFrame.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

// Each test runs against the main window, with separlst.txt written into the program folder in
// BeforeWindow, so the page finds these two domains when it is first shown.
class SeparateFrameTest : public test::TMainWindowTest {
 protected:
  void BeforeWindow() override { WriteFile(ProgramDir() / "separlst.txt", "yahoo.com\r\naol.com\r\n"); }

  // Null when the current page is not a TSeparateFrame, which SelectPage asserts against before
  // any test uses the result.
  TSeparateFrame* Page() { return dynamic_cast<TSeparateFrame*>(window_->CurrentPage()); }

  void SelectPage() {
    ASSERT_TRUE(window_->SelectAction("Separate Emails"));
    ASSERT_NE(Page(), nullptr);
  }
};

TEST_F(SeparateFrameTest, ListedDomainsFromTheProgramFolderMakeGroupFilesListedAsResults) {
  SelectPage();
  // The domain list holds exactly the two lines of separlst.txt, each checked. CheckedEntries is
  // sorted first, so its order does not matter to the check.
  TListView& domains = Page()->Domains().List();
  ASSERT_EQ(domains.topLevelItemCount(), 2);
  std::vector<std::string> listed = Page()->Domains().CheckedEntries();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"aol.com", "yahoo.com"}));

  WriteFile(Path("in.txt"), Crlf({"b@yahoo.com", "a@aol.com", "c@other.net", "a@yahoo.com", "b@yahoo.com"}));
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  // Groups need the output directory before Start is enabled.
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(window_->StartButton()->isEnabled());
  // Once the output directory is set, the group files go into the groups folder it names.
  SetPath("txtOutputDir", Path("groups"));
  SetText("txtMiscFileName", "misc.txt");
  // No run has finished yet, so there are no results to show and the button is still disabled.
  EXPECT_FALSE(Find<QPushButton>("btnResultFiles")->isEnabled());
  EXPECT_EQ(RunToEnd(), "Process completed.");

  // Each listed domain gets its own file, named after the domain plus .txt, and the misc file
  // takes the name typed into txtMiscFileName.
  EXPECT_EQ(ListDir(Path("groups")), (Names{"aol.com.txt", "misc.txt", "yahoo.com.txt"}));
  EXPECT_EQ(ReadFile(Path("groups") / "yahoo.com.txt"), Crlf({"a@yahoo.com", "b@yahoo.com"}));
  EXPECT_EQ(ReadFile(Path("out.txt")), Crlf({"a@aol.com", "c@other.net", "a@yahoo.com", "b@yahoo.com"}));

  ASSERT_TRUE(Find<QPushButton>("btnResultFiles")->isEnabled());
  Click("btnResultFiles");
  // The click opens the file-list window, which the test reads and then closes.
  TFrmFileList* list = Page()->ResultWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle().toStdString(), "Result File(s) - [Separate Emails]");
  std::vector<std::string> shown;
  for (int i = 0; i < list->List().topLevelItemCount(); ++i)
    shown.push_back(list->List().topLevelItem(i)->text(0).toStdString());
  // The output file comes first. The group files follow in separlst.txt order (yahoo before aol),
  // and the misc file comes last.
  EXPECT_EQ(shown,
            (Names{Path("out.txt").string(), (Path("groups") / "yahoo.com.txt").string(),
                   (Path("groups") / "aol.com.txt").string(), (Path("groups") / "misc.txt").string()}));
  list->close();
}

TEST_F(SeparateFrameTest, FieldNumberOutsideTheRangeRefusesTheStart) {
  SelectPage();
  WriteFile(Path("in.txt"), Crlf({"a@x.com,1"}));
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  SetPath("txtOutputDir", Path("groups"));
  Find<QRadioButton>("rbSeparateByField")->setChecked(true);
  // Each value is out of 1..40 or is not a number at all, the empty string included. Every one
  // must be refused with exactly one message.
  for (const char* field : {"0", "41", "two", ""}) {
    SetText("txtSeparateByField", field);
    // The count is taken before the click, so each pass checks for exactly one new message.
    const size_t shown = prompter_.messages.size();
    window_->CurrentPage()->CheckStartEnabled();
    // Start stays enabled for a bad field, so the refusal has to come from pressing Start and not
    // from a disabled button.
    ASSERT_TRUE(window_->StartButton()->isEnabled());
    QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
    // The queued events are handled so that the click's work has run before Running and the
    // messages are checked.
    QApplication::processEvents();
    EXPECT_FALSE(window_->Running()) << field;
    ASSERT_EQ(prompter_.messages.size(), shown + 1) << field;
    EXPECT_EQ(prompter_.messages.back().title.toStdString(), "Separate Emails");
    // Only the first CRLF-separated line of the message is compared.
    EXPECT_EQ(prompter_.LastMessage().section(QStringLiteral("\r\n"), 0, 0).toStdString(),
              "Please, enter the number of field between 1 and 40.");
  }
  SetText("txtSeparateByField", "2");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ListDir(Path("groups")), (Names{"1.txt"}));
}

TEST_F(SeparateFrameTest, RandomizeWholeFileShufflesTheInputIntoTheOutput) {
  SelectPage();
  std::vector<std::string> lines;
  // Two hundred lines make it very unlikely that a shuffle leaves the order unchanged, which the
  // EXPECT_NE below relies on.
  for (int i = 0; i < 200; ++i) lines.push_back("u" + std::to_string(i) + "@x.com");
  WriteFile(Path("in.txt"), Crlf(lines));
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  Find<QRadioButton>("rbRandomize")->setChecked(true);
  // Group files do not apply when the whole file is randomized, so this checkbox is disabled.
  EXPECT_FALSE(Find<QCheckBox>("chkSeparateFilesForAll")->isEnabled());
  EXPECT_EQ(RunToEnd(), "Process completed.");
  std::vector<std::string> out;
  const std::string text = ReadFile(Path("out.txt"));
  // The output is split on CRLF. A trailing piece with no CRLF after it would not be collected.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start));
  // The order differs but the sorted lists are equal, so each input line appears exactly once in a
  // new order.
  EXPECT_NE(out, lines);
  std::sort(out.begin(), out.end());
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(out, lines);
  // No output directory was set, so no groups folder is created.
  EXPECT_FALSE(std::filesystem::exists(Path("groups")));
  EXPECT_EQ(Page()->ResultFiles(), std::vector<TFileName>{Path("out.txt")});
}

}  // namespace
}  // namespace brenvik
