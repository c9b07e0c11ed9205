// SPDX-License-Identifier: GPL-3.0-or-later
// The Filter Addresses page in the main window, offscreen: reference files on first show, the
// mode captions and enabling rules, start refusals, runs in both modes and the pattern help.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/dialogs/HelpTextWindow.h"
#include "ui/pages/FilterFrame.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Drives the Filter Addresses page through the main window fixture. BeforeWindow writes a domain
// file and an endings file into the program directory before the window is built, so the page's
// first show finds them. Select switches to the page and lets the show events run. AddString adds
// one entry to the strings list through its edit field and button. RefusedStart presses an enabled
// Start that the page refuses and returns the new message. The run test checks the output and the
// removed-lines file in keep mode and in filter mode.
class FilterFrameTest : public test::TMainWindowTest {
 protected:
  void BeforeWindow() override {
    // The directory must exist before the reference files can be written into it.
    std::filesystem::create_directories(ProgramDir());
    WriteFile(ProgramDir() / "califisp.txt", "cal.example\r\n");
    // Both lines of this file become the two endings listed in lvFilters.
    WriteFile(ProgramDir() / "keeplst.txt", "@keep.org\r\n.edu\r\n");
  }
  void Select() {
    ASSERT_TRUE(window_->SelectAction("Filter Addresses"));
    // Lets the first show load the reference files.
    QApplication::processEvents();
  }
  QString Title(const char* group) { return Find<QGroupBox>(group)->title(); }
  void AddString(const QString& entry) {
    SetText("txtAddFilter2", entry);
    Click("btnAddFilter2");
  }
  // Presses Start where the page refuses to start; returns the refusal shown.
  QString RefusedStart() {
    const size_t shown = prompter_.messages.size();
    window_->CurrentPage()->CheckStartEnabled();
    EXPECT_TRUE(window_->StartButton()->isEnabled());
    QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(window_->Running());
    EXPECT_EQ(prompter_.messages.size(), shown + 1);
    return prompter_.LastMessage();
  }
};

TEST_F(FilterFrameTest, FirstShowLoadsReferenceFilesAndControlsFollowTheMode) {
  Select();
  TListView& domainFiles = *Find<TListView>("lvInputFiles");
  ASSERT_EQ(domainFiles.Count(), 1) << "only the reference domain files that exist";
  EXPECT_TRUE(domainFiles.Caption(0).endsWith("califisp.txt"));
  EXPECT_TRUE(domainFiles.IsChecked(0));
  TListView& endings = *Find<TListView>("lvFilters");
  ASSERT_EQ(endings.Count(), 2);
  EXPECT_TRUE(endings.IsChecked(0) && endings.IsChecked(1));
  EXPECT_EQ(Find<TListView>("lvFilters2")->Count(), 0);

  EXPECT_EQ(Title("grpInput"), "Keep Addresses From These Domains Only");
  EXPECT_EQ(Title("grpFilters"), "Keep Addresses With These Endings");
  EXPECT_EQ(Title("grpFilters2"), "Keep Addresses Containing These Strings");
  auto* append = Find<QCheckBox>("chkAppendDomainColumns");
  EXPECT_TRUE(append->isVisibleTo(window_->CurrentPage()));
  // Filter mode changes the strings caption to Remove and hides the append-columns box.
  Click("rbFilterAddresses");
  EXPECT_EQ(Title("grpFilters2"), "Remove Addresses Containing These Strings");
  EXPECT_FALSE(append->isVisibleTo(window_->CurrentPage()));

  auto* whole = Find<QCheckBox>("chkFilterInWholeLines");
  auto* fields = Find<QCheckBox>("chkFilterInFields");
  // The whole-line and field options stay off until multi-column support is on.
  EXPECT_FALSE(whole->isEnabled() || fields->isEnabled() ||
               Find<QLineEdit>("txtFilterInFields")->isEnabled());
  Click("chkMultiColumnSupport");
  EXPECT_TRUE(whole->isEnabled() && fields->isEnabled() && append->isEnabled());
  whole->setChecked(true);
  // Checking fields clears whole lines, and checking whole lines clears fields.
  fields->setChecked(true);
  EXPECT_FALSE(whole->isChecked()) << "the two exclude each other";
  whole->setChecked(true);
  EXPECT_FALSE(fields->isChecked());
  EXPECT_TRUE(Find<QLabel>("lblFilterInFields")->text().contains("(up to 40)"));
}

TEST_F(FilterFrameTest, StartRulesAndRefusals) {
  Select();
  WriteFile(Path("in.txt"), "a@x.com\r\n");
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  // No criterion ticked: Start stays off.
  Find<TListView>("lvInputFiles")->SetChecked(0, false);
  for (int i = 0; i < 2; ++i) Find<TListView>("lvFilters")->SetChecked(i, false);
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(window_->StartButton()->isEnabled());
  // Ticking the strings file without a name also keeps Start off. The second click below turns the
  // option off again.
  Click("chkStringsFileName");
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(window_->StartButton()->isEnabled()) << "the strings file needs a name";
  Click("chkStringsFileName");

  // "/x" opens a pattern with no closing slash. It passes the enabling check but is refused at
  // Start under the page's title.
  AddString("/x");
  EXPECT_TRUE(RefusedStart().contains("No ending symbol found: /"));
  EXPECT_EQ(prompter_.messages.back().title, "Filter Addresses");
  // The bad entry is unchecked and a valid anchored one is added in its place.
  Find<TListView>("lvFilters2")->SetChecked(0, false);
  AddString("x.com$");
  // A thread count that is not a number is refused at Start, while an empty count disables Start.
  SetText("txtFilterThreads", "two");
  EXPECT_TRUE(RefusedStart().contains("'two' is not a valid integer value."));
  SetText("txtFilterThreads", "");
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(window_->StartButton()->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

TEST_F(FilterFrameTest, RunsInBothModesWithThreadsAndRemovedFile) {
  Select();
  WriteFile(Path("in.txt"), "joe@a.com\r\nann@keep.org\r\nbob@b.net\r\nsue@uni.edu\r\n");
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  SetPath("txtRejectFileName", Path("removed.txt"));
  Find<TListView>("lvInputFiles")->SetChecked(0, false);
  // The domain file is off, so the criteria are the two endings and the string ^joe.
  AddString("^joe");
  SetText("txtFilterThreads", "2");
  // With two threads the output still keeps input order. joe matches ^joe, ann ends in @keep.org
  // and sue ends in .edu; bob matches nothing and is removed.
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "joe@a.com\r\nann@keep.org\r\nsue@uni.edu\r\n");
  EXPECT_EQ(ReadFile(Path("removed.txt")), "bob@b.net\r\n");

  // Filter mode inverts both files. Both already exist, so two overwrite questions are asked and
  // answered by the queued Yes answers.
  Click("rbFilterAddresses");
  prompter_.answers.push_back(IPrompter::TAnswer::Yes);  // replace the output
  prompter_.answers.push_back(IPrompter::TAnswer::Yes);  // replace the removed-lines file
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "bob@b.net\r\n");
  EXPECT_EQ(ReadFile(Path("removed.txt")), "joe@a.com\r\nann@keep.org\r\nsue@uni.edu\r\n");
}

TEST_F(FilterFrameTest, SpecialCharactersExplainThePatternSyntax) {
  Select();
  // SpecialCharacters belongs to TFilterFrame, so the page must be that type.
  auto* page = dynamic_cast<TFilterFrame*>(window_->CurrentPage());
  ASSERT_NE(page, nullptr);
  Click("btnSpecialCharacters");
  QApplication::processEvents();
  THelpTextWindow* help = page->SpecialCharacters();
  EXPECT_TRUE(help->isVisible());
  auto* text = help->findChild<QLabel*>(QStringLiteral("lblPatternSyntax"));
  ASSERT_NE(text, nullptr);
  for (const char* part : {"^text$", "//text", "/pattern/flags", "i - ignore case"})
    EXPECT_TRUE(text->text().contains(QString::fromLatin1(part))) << part;
}

}  // namespace
}  // namespace brenvik
