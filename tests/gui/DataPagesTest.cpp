// SPDX-License-Identifier: GPL-3.0-or-later
// Correlated Data and Append Data run from their pages in the main window, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>

#include "engine/MailListUtils.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Drives the Correlated Data and Append Data pages through the main window fixture. Each test
// selects the action, writes its input files into the test directory, and fills the page's widgets
// looked up by name. It then runs to the end and compares the files written byte for byte. Check
// and Choose are one-line setters on found widgets. RefusedStart presses an enabled Start that the
// page then refuses, and returns the one message the prompter recorded. A test reuses the same
// page for a second run, changing only the fields that differ and naming a new output.
class DataPagesTest : public test::TMainWindowTest {
 protected:
  void Check(const char* name, bool on = true) { Find<QAbstractButton>(name)->setChecked(on); }
  void Choose(const char* name, int index) { Find<QComboBox>(name)->setCurrentIndex(index); }
  // Presses Start where the page refuses to start; returns the refusal shown.
  std::string RefusedStart() {
    // The count is taken before the press so that exactly one new message can be required
    // afterwards.
    const size_t shown = prompter_.messages.size();
    // Refreshes Start from the current fields. The click below needs Start enabled, so the refusal
    // comes from the checks made at start and not from a disabled button.
    window_->CurrentPage()->CheckStartEnabled();
    EXPECT_TRUE(window_->StartButton()->isEnabled());
    QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
    // Lets the events queued by the click run before checking that no process began.
    QApplication::processEvents();
    EXPECT_FALSE(window_->Running());
    EXPECT_EQ(prompter_.messages.size(), shown + 1);
    return prompter_.LastMessage().toStdString();
  }
};

TEST_F(DataPagesTest, CorrelatedDataRemovesRowsWhoseAddressHoldsTheSurname) {
  ASSERT_TRUE(window_->SelectAction("Correlated Data"));
  WriteFile(Path("in.txt"),
            "jsmith@mail.example,John,Smith\r\n"
            "a.lee@mail.example,Ann,Brown\r\n"
            "\"Doe, J\",doe@mail.example,x\r\n");
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  EXPECT_EQ(Find<QComboBox>("cmbInputField")->count(), 40);
  // Uses the default key, the first field, against fields 2 and 3. Remove drops every correlated
  // row: "jsmith" holds "Smith", so the first row goes and "a.lee" keeps the second.
  SetText("txtInputFields", "2-3");
  Check("rbRemove");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  // The third row goes too: its quoted first field holds "Doe".
  EXPECT_EQ(ReadFile(Path("out.txt")), "a.lee@mail.example,Ann,Brown\r\n");

  // Keyed on field 2 against field 1 (quoted, with its comma): "doe" is shared.
  Choose("cmbInputField", 1);
  // Combo index 1 makes field 2 the key. Field 1 of the third row is the whole quoted "Doe, J",
  // because the comma inside the quotes does not split it.
  SetText("txtInputFields", "1");
  // Keep inverts the choice, so only the correlated row is written.
  Check("rbKeep");
  // A new output name means the earlier out.txt does not raise an overwrite question.
  SetPath("txtOutputFileName", Path("kept.txt"));
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("kept.txt")), "\"Doe, J\",doe@mail.example,x\r\n");
}

TEST_F(DataPagesTest, CorrelatedDataRefusesACharacterCountThatIsNotAPositiveNumber) {
  ASSERT_TRUE(window_->SelectAction("Correlated Data"));
  WriteFile(Path("in.txt"), "a,b\r\n");
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  // A count that is not a number does not disable Start; it is refused when Start is pressed, with
  // the conversion message.
  SetText("txtCharsNum", "three");
  EXPECT_EQ(RefusedStart(), "'three' is not a valid integer value.\r\nCan't perform operation.");
  // Zero parses as a number but fails the check for a value greater than 0.
  SetText("txtCharsNum", "0");
  EXPECT_EQ(RefusedStart(), "Please, enter a number greater than 0.\r\nCan't perform operation.");
  // Neither refusal created the output file.
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
  // An empty count, unlike an invalid one, turns Start off outright.
  SetText("txtCharsNum", "");
  window_->CurrentPage()->CheckStartEnabled();
  EXPECT_FALSE(window_->StartButton()->isEnabled());
}

TEST_F(DataPagesTest, AppendDataByTextSortsSkipsHeadersAndKeepsUnmatchedLines) {
  ASSERT_TRUE(window_->SelectAction("Append Data"));
  WriteFile(Path("in.txt"), "Name,Code\r\ncarol,FR\r\nalice,DE\r\nbob,US\r\ndave,XX\r\n");
  WriteFile(Path("append.txt"), "Code,Country\r\nUS,United States\r\nDE,Germany\r\nFR,France\r\n");
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtAppendFileName", Path("append.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  SetPath("txtNotMatchedFileName", Path("unmatched.txt"));
  // Sorts both files and skips the header line of each.
  for (const char* box :
       {"chkSortInputFile", "chkSkipInputHeader", "chkSortAppendFile", "chkSkipAppendHeader"})
    Check(box);
  // Index 1 keys the input on field 2, the code. Index 0 keys the append file on field 1.
  Choose("cmbInputField", 1);
  Choose("cmbAppendField", 0);
  // Only field 2 of the matching append line, the country name, is added to each input line.
  Check("rbAppendTheseFields");
  SetText("txtAppendFields", "2");
  // Output fields are joined with ';'. The unmatched file below still gets the original comma
  // line.
  Check("rbCharDelimiter");
  SetText("txtDelimiter", ";");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  // Lines come out in key order DE, FR, US, XX. "dave" has no XX in the append file, yet stays in
  // the output because unmatched lines are kept by default.
  EXPECT_EQ(ReadFile(Path("out.txt")),
            "alice;DE;Germany\r\ncarol;FR;France\r\nbob;US;United States\r\ndave;XX\r\n");
  EXPECT_EQ(ReadFile(Path("unmatched.txt")), "dave,XX\r\n");
  // Both lists were sorted in place by their key, headers kept on top.
  EXPECT_EQ(ReadFile(Path("in.txt")), "Name,Code\r\nalice,DE\r\ncarol,FR\r\nbob,US\r\ndave,XX\r\n");
  EXPECT_EQ(ReadFile(Path("append.txt")), "Code,Country\r\nDE,Germany\r\nFR,France\r\nUS,United States\r\n");

  // Dropping unmatched lines, into new files (existing ones would be questions).
  Check("chkRemoveNotMatched");
  SetPath("txtOutputFileName", Path("out2.txt"));
  SetPath("txtNotMatchedFileName", Path("unmatched2.txt"));
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out2.txt")), "alice;DE;Germany\r\ncarol;FR;France\r\nbob;US;United States\r\n");
  EXPECT_EQ(ReadFile(Path("unmatched2.txt")), "dave,XX\r\n");
}

TEST_F(DataPagesTest, AppendDataByIPRangeFindsTheRangeHoldingEachAddress) {
  ASSERT_TRUE(window_->SelectAction("Append Data"));
  WriteFile(Path("in.txt"),
            "c@x.example,10.0.0.5\r\n"
            "a@x.example,192.168.1.9\r\n"
            "b@x.example,10.0.0.255\r\n"
            "d@x.example,172.16.0.1\r\n"
            "e@x.example,not-an-ip\r\n");
  WriteFile(Path("ranges.txt"),
            "from,to,where\r\n192.168.0.0,192.168.255.255,LAN\r\n10.0.0.0,10.0.0.255,TEN\r\n");
  SetPath("txtInputFileName", Path("in.txt"));
  SetPath("txtAppendFileName", Path("ranges.txt"));
  SetPath("txtOutputFileName", Path("out.txt"));
  SetPath("txtNotMatchedFileName", Path("unmatched.txt"));
  Check("chkSortInputFile");
  Check("chkSortAppendFile");
  Check("chkSkipAppendHeader");
  Choose("cmbInputField", 1);
  // Criterion index 1 switches the stacked criterion page to matching by IP range.
  Choose("cmbCriterion", 1);
  EXPECT_EQ(Find<QStackedWidget>("stkCriterion")->currentWidget()->objectName(), "pgMatchRange");
  // The range bounds are taken from fields 1 and 2 of the ranges file.
  Choose("cmbRangeFromField", 0);
  Choose("cmbRangeToField", 1);
  // Each output line keeps only input field 1, the address, and ranges field 3, the name, joined
  // by a tab.
  Check("rbInputTheseFields");
  SetText("txtInputFields", "1");
  Check("rbAppendTheseFields");
  SetText("txtAppendFields", "3");
  Check("rbTabDelimiter");
  Check("chkRemoveNotMatched");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("out.txt")), "c@x.example\tTEN\r\nb@x.example\tTEN\r\na@x.example\tLAN\r\n");
  // A text that is no address sorts as 0 and lies in no range.
  EXPECT_EQ(ReadFile(Path("unmatched.txt")), "e@x.example,not-an-ip\r\nd@x.example,172.16.0.1\r\n");
}

}  // namespace
}  // namespace brenvik
