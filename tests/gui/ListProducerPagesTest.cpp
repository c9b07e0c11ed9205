// SPDX-License-Identifier: GPL-3.0-or-later
// Make Sample, Seed Addresses and Build E-Mail List run from their pages in the main window,
// offscreen: options reach the output, numbers that do not convert refuse the start, and the
// seed and domain lists are edited, saved and loaded.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Each test drives one page of the main window offscreen, filling its fields and reading the
// output file written by the run.
class ListProducerPagesTest : public test::TMainWindowTest {
 protected:
  // Presses Start where the page refuses to start; returns the refusal shown.
  QString RefusedStart() {
    // The count is taken first, so the test can check that exactly one new message, the refusal,
    // was shown.
    const size_t shown = prompter_.messages.size();
    // The enabled state is refreshed after the field edits, so the click reaches the page's
    // validation instead of a disabled button.
    window_->CurrentPage()->CheckStartEnabled();
    EXPECT_TRUE(window_->StartButton()->isEnabled());
    QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
    // Processing events lets the click be handled before the run state and the messages are
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(window_->Running());
    EXPECT_EQ(prompter_.messages.size(), shown + 1);
    return prompter_.LastMessage();
  }
};

// This builds count lines "l1" to "lN", each ending in CRLF, matching the line endings of the
// expected outputs.
std::string Numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "l" + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(ListProducerPagesTest, MakeSampleTakesEveryNthLineAndRefusesBadNumbers) {
  ASSERT_TRUE(window_->SelectAction("Make Sample"));
  WriteFile(Path("in.txt"), Numbered(10));
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  SetText("txtEvery", "abc");
  // Each refused start is checked by its message text alone.
  EXPECT_TRUE(RefusedStart().contains("'abc' is not a valid integer value."));
  SetText("txtEvery", "3");
  SetText("txtEveryStartAddress", QString(300, 'a'));
  EXPECT_TRUE(RefusedStart().contains("The start address is longer than 263 characters."));
  // Neither refusal created the output file.
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
  SetText("txtEveryStartAddress", "");
  // With every 3rd line of 10 taken, the output is l3, l6 and l9.
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "l3\r\nl6\r\nl9\r\n");

  // A consecutive block from a start line.
  Find<QAbstractButton>("rbConsecutiveBlock")->setChecked(true);
  SetText("txtConsecutiveBlock", "2");
  SetText("txtConsecutiveBlockAddress", "4");
  // The output file from the first run exists now, so a Yes answer is queued; with an empty queue
  // the prompter would fail the test and answer No.
  prompter_.answers.push_back(IPrompter::TAnswer::Yes);  // replace the previous output
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "l4\r\nl5\r\n");
}

TEST_F(ListProducerPagesTest, SeedAddressesEditsItsSeedListAndInsertsTheSeeds) {
  ASSERT_TRUE(window_->SelectAction("Seed Addresses"));
  WriteFile(Path("in.txt"), Numbered(4));
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  auto* list = Find<TListView>("lvAddresses");
  EXPECT_FALSE(Find<QPushButton>("btnAddFilter")->isEnabled());
  // The third seed repeats the first, so only two are added and exactly one "Filter already
  // exists." message is shown.
  for (const char* seed : {"s1@x.com", "s2@x.com", "s1@x.com"}) {
    SetText("txtAddAddress", seed);
    Click("btnAddFilter");
  }
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages.back().title, "Add Filter");
  EXPECT_TRUE(prompter_.LastMessage().contains("s1@x.com\r\n\r\nFilter already exists."));
  EXPECT_EQ(Find<QLineEdit>("txtAddAddress")->text(), "s1@x.com");  // a refused entry stays in the edit

  // Save, remove all and load back.
  prompter_.fileNames.push_back(QString::fromStdString(Path("seeds.txt").string()));
  Click("btnSaveFilters");
  EXPECT_EQ(ReadFile(Path("seeds.txt")), "s1@x.com\r\ns2@x.com\r\n");
  Click("btnRemoveAllFilters");
  EXPECT_EQ(list->Count(), 0);
  prompter_.fileNames.push_back(QString::fromStdString(Path("seeds.txt").string()));
  Click("btnLoadFilters");
  ASSERT_EQ(list->Count(), 2);

  // With the criterion at index 3 and number 1, the expected output puts one seed after each input
  // line, cycling through the two seeds.
  Find<QComboBox>("cmbSeedCriterion")->setCurrentIndex(3);
  SetText("txtSeedNumber", "x1");
  EXPECT_TRUE(RefusedStart().contains("'x1' is not a valid integer value."));
  SetText("txtSeedNumber", "1");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out.txt")),
            "l1\r\ns1@x.com\r\nl2\r\ns2@x.com\r\nl3\r\ns1@x.com\r\nl4\r\ns2@x.com\r\n");
}

TEST_F(ListProducerPagesTest, BuildListLoadsDomainsAndWritesTheNameColumn) {
  ASSERT_TRUE(window_->SelectAction("Build E-Mail List"));
  WriteFile(Path("names.txt"), "Ann\r\nbob\r\n");
  WriteFile(Path("domains.txt"), "b.com\r\nA.com\r\na.com\r\n");
  SetPath("txtInputFileName", Path("names.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  auto* domains = Find<TListView>("lvDomains");
  SetText("txtAddDomain", "c.com");
  Click("btnAddFilter");
  // Unticking the only entry makes the counter in the group title read 0/1.
  domains->SetChecked(0, false);
  EXPECT_EQ(Find<QGroupBox>("grpDomains")->title(), " 0/1 Domains To Create Addresses From");
  prompter_.fileNames.push_back(QString::fromStdString(Path("domains.txt").string()));
  Click("btnLoadFilters");
  // Sorted and de-duplicated without regard to case; the unticked entry stays unticked.
  ASSERT_EQ(domains->Count(), 3);
  EXPECT_EQ(domains->Caption(0), "A.com");
  EXPECT_EQ(domains->Caption(1), "b.com");
  EXPECT_EQ(domains->Caption(2), "c.com");
  // c.com sorts last and keeps its unticked state, so 2 of the 3 domains are ticked.
  EXPECT_FALSE(domains->IsChecked(2));
  EXPECT_EQ(Find<QGroupBox>("grpDomains")->title(), " 2/3 Domains To Create Addresses From");

  Find<QCheckBox>("chkSplit")->setChecked(true);
  SetText("txtSplitLinesCount", "0");
  // Splitting into parts of 0 lines is refused before any output is written.
  EXPECT_TRUE(RefusedStart().contains("Please, enter a number greater than 0."));
  Find<QCheckBox>("chkSplit")->setChecked(false);
  Find<QCheckBox>("chkOutputColumn1")->setChecked(true);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  // Each name is lowercased for the address and paired with each ticked domain in its lowercased
  // form; the unticked c.com is skipped, and the name column keeps the original spelling.
  EXPECT_EQ(ReadFile(Path("out.txt")),
            "ann@a.com,Ann\r\nann@b.com,Ann\r\nbob@a.com,bob\r\nbob@b.com,bob\r\n");
}

}  // namespace
}  // namespace brenvik
