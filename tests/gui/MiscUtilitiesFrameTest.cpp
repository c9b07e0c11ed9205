// SPDX-License-Identifier: GPL-3.0-or-later
// The Misc. Utilities page in the main window, offscreen: the enabling rules of its modes, the
// help on special characters, and runs started from the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/pages/MiscUtilitiesFrame.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

class MiscUtilitiesFrameTest : public test::TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    ASSERT_TRUE(window_->SelectAction("Misc. Utilities"));
    page_ = dynamic_cast<TMiscUtilitiesFrame*>(window_->CurrentPage());
    ASSERT_NE(page_, nullptr);
  }
  void Choose(const char* radio) {
    Find<QRadioButton>(radio)->setChecked(true);
    QApplication::processEvents();
  }
  bool StartEnabled() {
    page_->CheckStartEnabled();
    return page_->IsStartEnabled();
  }

  TMiscUtilitiesFrame* page_ = nullptr;
};

TEST_F(MiscUtilitiesFrameTest, ModesSwitchTheirOptionsAndStart) {
  WriteFile(Path("list.txt"), "a@x.com\r\n");
  AddInputFile(Path("list.txt"));
  auto* sameAsInput = Find<QCheckBox>("chkSameAsInput");
  auto* multiColumn = Find<QCheckBox>("chkMultiColumnSupport");
  auto* sortByDomain = Find<QCheckBox>("chkSortByDomain");
  auto* sort = Find<QCheckBox>("chkSort");
  auto* modifyFields = Find<QCheckBox>("chkModifyFields");

  // Extract modes: an output of their own; no domain order for user names.
  Choose("rbExtractUsernames");
  EXPECT_FALSE(sameAsInput->isEnabled());
  EXPECT_FALSE(sameAsInput->isChecked());
  EXPECT_FALSE(sortByDomain->isEnabled());
  EXPECT_FALSE(StartEnabled());  // no output name yet
  Find<QLineEdit>("txtOutputFileName")->setText(QString::fromStdString(Path("out.txt").string()));
  EXPECT_TRUE(StartEnabled());

  // Extract Fields: multi column ticked and locked; an empty list holds Start back.
  multiColumn->setChecked(false);
  Choose("rbExtractFields");
  EXPECT_TRUE(multiColumn->isChecked());
  EXPECT_FALSE(multiColumn->isEnabled());
  EXPECT_TRUE(sortByDomain->isEnabled());
  EXPECT_FALSE(StartEnabled());
  Find<QLineEdit>("txtExtractFields")->setText("2,1");
  EXPECT_TRUE(StartEnabled());

  // Prefix: needs its text; Modify Fields only while Sort is unticked, and then its list.
  Choose("rbAddPrefix");
  EXPECT_TRUE(sameAsInput->isEnabled());
  EXPECT_TRUE(multiColumn->isEnabled());
  EXPECT_FALSE(StartEnabled());
  Find<QLineEdit>("txtPrefix")->setText("x");
  EXPECT_TRUE(StartEnabled());
  sort->setChecked(true);
  EXPECT_FALSE(modifyFields->isEnabled());
  sort->setChecked(false);
  EXPECT_TRUE(modifyFields->isEnabled());
  modifyFields->setChecked(true);
  EXPECT_FALSE(StartEnabled());
  Find<QLineEdit>("txtModifyFields")->setText("1");
  EXPECT_TRUE(StartEnabled());

  // Replace: text needs a search text, blanks hides that edit and does without it.
  Choose("rbReplace");
  EXPECT_FALSE(StartEnabled());
  Find<QComboBox>("cmbReplaceKind")->setCurrentIndex(1);
  EXPECT_TRUE(Find<QLineEdit>("txtSearch")->isHidden());
  EXPECT_TRUE(StartEnabled());
  EXPECT_EQ(page_->Mode(), miscReplaceBlanks);

  // Line breaks: nothing to sort, no records.
  Choose("rbToLF");
  EXPECT_EQ(page_->Operation(), TMiscOperation::ConvertLineBreaks);
  EXPECT_FALSE(sort->isEnabled());
  EXPECT_FALSE(multiColumn->isEnabled());
  EXPECT_FALSE(modifyFields->isVisible());
}

TEST_F(MiscUtilitiesFrameTest, SpecialCharactersHelpOpens) {
  QTest::mouseClick(Find<QPushButton>("btnSpecialChars"), Qt::LeftButton);
  QApplication::processEvents();
  auto* help = page_->findChild<TFrmSpecialChars*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle().toStdString(), "Special Characters and Macros");
  const QString text = help->findChild<QLabel*>("lblSpecialChars")->text();
  EXPECT_TRUE(text.contains("^t")) << text.toStdString();
  EXPECT_TRUE(text.contains("{%RND(10)%}")) << text.toStdString();
}

TEST_F(MiscUtilitiesFrameTest, ReplaceTabsInPlaceFromThePage) {
  WriteFile(Path("list.txt"), "a\tb@x.com\r\nc\td@x.com\r\n");
  AddInputFile(Path("list.txt"));
  Find<QCheckBox>("chkSameAsInput")->setChecked(true);
  Choose("rbReplace");
  Find<QCheckBox>("chkSort")->setChecked(false);
  Find<QLineEdit>("txtSearch")->setText("^t");
  Find<QLineEdit>("txtReplaceWith")->setText(",");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("list.txt")), "a,b@x.com\r\nc,d@x.com\r\n");
  EXPECT_EQ(ReadFile(Path("list.bak")), "a\tb@x.com\r\nc\td@x.com\r\n");
}

TEST_F(MiscUtilitiesFrameTest, ExtractDomainsSortedIntoAnOutput) {
  WriteFile(Path("list.txt"), "z@b.org\r\na@a.com\r\ny@b.org\r\n");
  AddInputFile(Path("list.txt"));
  Choose("rbExtractDomains");
  Find<QLineEdit>("txtOutputFileName")->setText(QString::fromStdString(Path("domains.txt").string()));
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("domains.txt")), "a.com\r\nb.org\r\n");
}

}  // namespace
}  // namespace brenvik
