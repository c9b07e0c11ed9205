// SPDX-License-Identifier: GPL-3.0-or-later
// Merge E-Mail Lists and Remove Addresses run from their pages in the main window, offscreen,
// and the Remove page's own rules and filter-list commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/pages/RemoveFrame.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Converts a path to QString through its native narrow string.
QString QPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

class MergeRemoveFramesTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
    // The program directory must exist so the filter test can put the default list there before
    // the window opens.
    std::filesystem::create_directories(ProgramDir());
  }
  void TearDown() override {
    // The window is destroyed before the base fixture's teardown.
    window_.reset();
    TGuiTest::TearDown();
  }
  void OpenWindow(const std::string& action) {
    window_ = std::make_unique<TMainForm>(Path("config/settings.txt"));
    window_->Engine().TempDir = Path("temp");
    window_->show();
    // ASSERT_TRUE here leaves only OpenWindow; the calling test continues with whichever page is
    // current.
    ASSERT_TRUE(window_->SelectAction(action));
    QApplication::processEvents();
  }
  template <class TWidget>
  TWidget* Find(const char* name) {
    // Searches the current page only; a missing name records a failure and yields null.
    auto* widget = window_->CurrentPage()->findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QCheckBox* Check(const char* name) { return Find<QCheckBox>(name); }
  TListView& Inputs() { return *Find<TListView>("lvInputFiles"); }
  void StartAndWait() {
    window_->CurrentPage()->CheckStartEnabled();
    ASSERT_TRUE(window_->StartButton()->isEnabled());
    // The Remove test runs twice in one window. Without this clear, the first run's "Process
    // completed." would end the second wait at once.
    window_->StatusLine()->clear();  // the completion text of an earlier run must not count
    QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
    QElapsedTimer timer;
    timer.start();
    const auto ended = [&] {
      return !window_->Running() && window_->StatusLine()->text().startsWith("Process ");
    };
    while (!ended() && timer.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(ended()) << "the process did not end";
    QApplication::processEvents();
    // A terminated run counts as a failure here.
    EXPECT_TRUE(window_->StatusLine()->text().startsWith("Process completed."))
        << window_->StatusLine()->text().toStdString();
  }

  std::unique_ptr<TMainForm> window_;
};

TEST_F(MergeRemoveFramesTest, MergePageJoinsRowsWhenAskedTo) {
  OpenWindow("Merge E-Mail Lists");
  // Worked join: master has a with 1,2 and the input has a with 2,3, so the joined master row is
  // a,1,2,3; b,5 is new and is appended.
  WriteFile(Path("master.txt"), "a@x.com,1,2\r\n");
  WriteFile(Path("new.txt"), "a@x.com,2,3\r\nb@x.com,5\r\n");
  auto* start = window_->StartButton();
  window_->CurrentPage()->CheckStartEnabled();
  // Nothing has been added to the input list yet.
  EXPECT_FALSE(start->isEnabled()) << "no input file";
  Inputs().AppendItem(QPath(Path("new.txt")));
  Find<QLineEdit>("txtMasterFileName")->setText(QPath(Path("master.txt")));
  Find<QLineEdit>("txtOutputFileName")->setText(QPath(Path("out.txt")));
  Check("chkCustomDelimiters")->setChecked(true);
  Find<QLineEdit>("txtCustomDelimiters")->clear();
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(start->isEnabled()) << "custom delimiters ticked but empty";
  Check("chkCustomDelimiters")->setChecked(false);
  Check("chkMultiColumnSupport")->setChecked(true);
  Find<QComboBox>("cmbRemoveDuplicates")->setCurrentIndex(2);  // Join rows by email
  StartAndWait();
  EXPECT_EQ(ReadFile(Path("master.txt")), "a@x.com,1,2,3\r\nb@x.com,5\r\n");
  // out.txt holds the input's rows unchanged.
  EXPECT_EQ(ReadFile(Path("out.txt")), "a@x.com,2,3\r\nb@x.com,5\r\n");
}

TEST_F(MergeRemoveFramesTest, RemovePageRunsWithAndWithoutLowerCasingBeforeHashing) {
  OpenWindow("Remove Addresses");
  // md5("john@example.com")
  WriteFile(Path("suppress.txt"), "d4c74594d841139328695756648b6bd6\r\n");
  Inputs().AppendItem(QPath(Path("suppress.txt")));
  Find<QLineEdit>("txtMasterFileName")->setText(QPath(Path("master.txt")));
  Find<QLineEdit>("txtOutputFileName")->setText(QPath(Path("out.txt")));
  Check("chkMD5")->setChecked(true);
  for (const bool lower : {false, true}) {
    // Rewritten each round so both rounds start from the same master file.
    WriteFile(Path("master.txt"), "John@Example.com\r\n");
    Check("chkLowerCaseBeforeHashing")->setChecked(lower);
    // out.txt exists after the first round; the queued Yes answers the question about replacing
    // it.
    if (lower) prompter_.answers.push_back(IPrompter::TAnswer::Yes);  // replace out.txt
    StartAndWait();
    EXPECT_EQ(ReadFile(Path("out.txt")), lower ? "" : "John@Example.com\r\n") << lower;
  }
}

TEST_F(MergeRemoveFramesTest, RemovePageRulesAndStartConditions) {
  OpenWindow("Remove Addresses");
  auto* start = window_->StartButton();
  // The four digest boxes exclude one another, and each of them also excludes Sort by Domain.
  QCheckBox* digests[] = {Check("chkMD5"), Check("chkSHA1"), Check("chkSHA256"), Check("chkSHA512")};
  for (QCheckBox* box : digests) {
    box->setChecked(true);
    // Exactly the box just ticked stays checked.
    for (QCheckBox* other : digests) EXPECT_EQ(other->isChecked(), other == box);
    EXPECT_FALSE(Check("chkSortByDomain")->isChecked());
  }
  Check("chkSortByDomain")->setChecked(true);
  for (QCheckBox* box : digests) EXPECT_FALSE(box->isChecked());
  Check("chkMD5")->setChecked(true);
  EXPECT_FALSE(Check("chkSortByDomain")->isChecked());

  WriteFile(Path("s.txt"), "x@y.com\r\n");
  Inputs().AppendItem(QPath(Path("s.txt")));
  Find<QLineEdit>("txtMasterFileName")->setText(QPath(Path("master.txt")));
  window_->CurrentPage()->CheckStartEnabled();
  // Master and suppression file are set, but no output name is given yet.
  EXPECT_FALSE(start->isEnabled()) << "no output name";
  Find<QLineEdit>("txtOutputFileName")->setText(QPath(Path("out.txt")));
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_TRUE(start->isEnabled());
  // Unticking the only suppression file disables Start again.
  Inputs().SetChecked(0, false);
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(start->isEnabled()) << "no suppression file ticked";
}

TEST_F(MergeRemoveFramesTest, RemovePageFilterListCommands) {
  // Written before the window opens so the page loads it when first shown.
  WriteFile(ProgramDir() / TRemoveFrame::kDefaultListName, "aol.com\r\n.gov\r\n");
  OpenWindow("Remove Addresses");
  // The cast relies on Remove Addresses being the current page.
  auto& page = static_cast<TRemoveFrame&>(*window_->CurrentPage());
  TFilterListBox& box = page.Filters();
  TListView& list = box.List();
  ASSERT_EQ(list.Count(), 2) << "the default list is loaded on first show";
  EXPECT_TRUE(list.IsChecked(0) && list.IsChecked(1));

  // Add: Enter in the edit; a listed entry is refused with the box.
  auto* edit = Find<QLineEdit>("txtAddFilter");
  // The add button stays disabled while the edit is empty.
  EXPECT_FALSE(Find<QPushButton>("btnAddFilter")->isEnabled());
  edit->setText("example.com");
  // Return in the edit adds the entry and clears the edit.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(edit->text().isEmpty());
  edit->setText("aol.com");
  // An entry already in the list is refused, whether added by key or by button.
  QTest::mouseClick(Find<QPushButton>("btnAddFilter"), Qt::LeftButton);
  EXPECT_EQ(list.Count(), 3);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title.toStdString(), "Add Filter");
  EXPECT_EQ(prompter_.messages[0].text.toStdString(), "aol.com\r\n\r\nFilter already exists.");

  // Load: merged, sorted and de-duplicated without regard to case; ticks of present entries
  // stay, new entries are ticked. A ".flt" file is read in its binary form.
  list.SetChecked(0, false);  // aol.com
  WriteFile(Path("more.txt"), "AOL.COM\r\nzz.net\r\n");
  prompter_.fileNames.push_back(QPath(Path("more.txt")));
  QTest::mouseClick(Find<QPushButton>("btnLoadFilters"), Qt::LeftButton);
  // The length is given because the literal holds a zero byte, which would end the string early
  // without it.
  const std::string flt("\x02\x00\x05mx.de\x04.gov", 13);
  WriteFile(Path("list.flt"), flt);
  prompter_.fileNames.push_back(QPath(Path("list.flt")));
  QTest::mouseClick(Find<QPushButton>("btnLoadFilters"), Qt::LeftButton);
  QStringList captions;
  for (int i = 0; i < list.Count(); ++i) captions << list.Caption(i);
  // AOL.COM folds into aol.com. ".gov" sorts first because '.' comes before letters.
  EXPECT_EQ(captions, (QStringList{".gov", "aol.com", "example.com", "mx.de", "zz.net"}));
  // Index 1 is aol.com after the sort.
  EXPECT_FALSE(list.IsChecked(1)) << "aol.com keeps its tick";
  // Index 3 is mx.de and index 4 is zz.net, both new and so ticked.
  EXPECT_TRUE(list.IsChecked(3) && list.IsChecked(4));

  // Save writes every entry, ticked or not.
  prompter_.fileNames.push_back(QPath(Path("saved.txt")));
  QTest::mouseClick(Find<QPushButton>("btnSaveFilters"), Qt::LeftButton);
  // Every entry is written in list order, each ending in CRLF.
  EXPECT_EQ(ReadFile(Path("saved.txt")), ".gov\r\naol.com\r\nexample.com\r\nmx.de\r\nzz.net\r\n");

  // Paste adds only entries not listed yet.
  QApplication::clipboard()->setText("zz.net\nnew.org\n");
  page.PasteItems(list);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Caption(5).toStdString(), "new.org");

  QTest::mouseClick(Find<QPushButton>("btnRemoveAllFilters"), Qt::LeftButton);
  // Remove All empties the list.
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace brenvik
