// SPDX-License-Identifier: GPL-3.0-or-later
// The Extract And Clean page driven through the main window offscreen: a run from files, the
// enabling rules, and the ODBC source over a SQLite database through the real driver manager.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "cleaning/DomainTables.h"
#include "cleaning/actions/OdbcSource.h"
#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/dialogs/FrmCleanOptions.h"
#include "ui/dialogs/FrmCountryDomains.h"
#include "ui/dialogs/FrmMoveField.h"
#include "ui/dialogs/FrmQueryResult.h"
#include "ui/pages/CleanFrame.h"
#include "ui/pages/CleanOptionsFrame.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/InputListView.h"
#include "ui/widgets/ReorderList.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Each test begins with Extract And Clean as the main window's current page.
class CleanFrameTest : public test::TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    ASSERT_TRUE(window_->SelectAction("Extract And Clean"));
  }
};

// "zed" and "ann" are found in the text, "ann" twice. The output is sorted, holds each address
// once, and the status counts the one duplicate.
TEST_F(CleanFrameTest, ExtractsSortsAndReportsDuplicates) {
  EXPECT_EQ(window_->CurrentPage()->GetActionTitle(), "Extract And Clean");
  EXPECT_EQ(TFrameCatalogue::Instance().FindFrameClass("Extract And Clean"), 0);
  const auto input = Path("raw.txt");
  WriteFile(input, "Mail zed@example.com and ann@example.com\nagain: ann@example.com\n");
  // The queued list is the answer the prompter gives to the file dialog that btnAddFiles opens.
  prompter_.fileLists.push_back({QString::fromStdString(input.string())});
  QTest::mouseClick(Find<QPushButton>("btnAddFiles"), Qt::LeftButton);
  EXPECT_FALSE(window_->StartButton()->isEnabled()) << "no output name yet";
  Find<QLineEdit>("txtOutputFileName")->setText(QString::fromStdString(Path("out.txt").string()));
  EXPECT_TRUE(RunToEnd().starts_with("Process completed."));
  EXPECT_EQ(ReadFile(Path("out.txt")), "ann@example.com\r\nzed@example.com\r\n");
  EXPECT_EQ(window_->ProcessLine()->text(), "Extract And Clean:");
  EXPECT_EQ(window_->StatusLine()->text(), "Process completed. 1 duplicates removed.");
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.LastMessage().toStdString();
}

// Small-domain removal needs both Sort and Sort By Domain ticked, and Save Removed also needs
// small-domain removal ticked. Unticking Sort disables all three.
TEST_F(CleanFrameTest, EnablingFollowsSortAndMode) {
  auto* sort = Find<QCheckBox>("chkSort");
  auto* byDomain = Find<QCheckBox>("chkSortByDomain");
  auto* small = Find<QCheckBox>("chkRemoveSmallDomains");
  auto* removed = Find<QCheckBox>("chkSaveRemoved");
  EXPECT_TRUE(sort->isChecked());
  EXPECT_FALSE(small->isEnabled()) << "only with Sort By Domain ticked";
  byDomain->setChecked(true);
  EXPECT_TRUE(small->isEnabled());
  EXPECT_FALSE(removed->isEnabled());
  small->setChecked(true);
  EXPECT_TRUE(removed->isEnabled());
  sort->setChecked(false);
  EXPECT_FALSE(byDomain->isEnabled());
  EXPECT_FALSE(small->isEnabled());
  EXPECT_FALSE(removed->isEnabled());

  // Extract mode offers the ODBC source but not multi-column support. Clean mode reverses this and
  // leaves the ODBC tab if it was showing.
  auto* multi = Find<QCheckBox>("chkMultiColumnSupport");
  auto* source = Find<QTabWidget>("pgSource");
  const int odbc = source->indexOf(Find<QWidget>("tsOdbc"));
  EXPECT_FALSE(multi->isEnabled()) << "extract mode";
  EXPECT_TRUE(source->isTabVisible(odbc));
  source->setCurrentIndex(odbc);
  Find<QRadioButton>("rbCleanMode")->setChecked(true);
  EXPECT_TRUE(multi->isEnabled());
  EXPECT_FALSE(source->isTabVisible(odbc));
  EXPECT_NE(source->currentIndex(), odbc) << "clean mode shows the files page";

  // An empty reject pattern stops the start with "Please, enter" and the edit's hint.
  Find<QRadioButton>("rbExtractMode")->setChecked(true);
  // A ticked reject option with an empty pattern makes Start fail with a prompt naming the field.
  Find<QCheckBox>("chkRejectRegexp")->setChecked(true);
  EXPECT_FALSE(window_->CurrentPage()->Start(nullptr, false, true));
  EXPECT_EQ(prompter_.LastMessage(), "Please, enter Reject Regular Expression");
}

// The "To" column of a reorder list, rows 1-4.
QStringList FirstPositions(const TListView& list) {
  QStringList positions;
  for (int row = 0; row < 4; ++row) positions << list.Item(row)->text(1);
  return positions;
}

// Looks a child up by object name. A miss is recorded as a test failure, and the null pointer is
// still returned.
template <class TWidget>
TWidget* Child(QWidget* parent, const char* name) {
  auto* widget = parent->findChild<TWidget*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Every visible button text of `root` fits its button, on each tab of the record options.
void ExpectRecordOptionTextsFit(QWidget& root) {
  auto* tabs = root.findChild<QTabWidget*>(QStringLiteral("pgRecordOptions"));
  ASSERT_NE(tabs, nullptr);
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    // Lets the newly shown tab lay out before the widths are read.
    QApplication::processEvents();
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString() << " is clipped";
    }
  }
  tabs->setCurrentIndex(0);
}

// Record options edited in "Clean Options" (a format, a field moved through "Move field", a field
// removed) change the records the run writes; Escape leaves the page as it was.
TEST_F(CleanFrameTest, CleanOptionsDialogReshapesTheRecordsOfTheRun) {
  Find<QRadioButton>("rbCleanMode")->setChecked(true);
  const auto input = Path("people.txt");
  WriteFile(input, "john smith,John@Example.com,Oslo\nno address,here\n");
  prompter_.fileLists.push_back({QString::fromStdString(input.string())});
  QTest::mouseClick(Find<QPushButton>("btnAddFiles"), Qt::LeftButton);
  Find<QLineEdit>("txtOutputFileName")->setText(QString::fromStdString(Path("out.txt").string()));
  auto* multi = Find<QCheckBox>("chkMultiColumnSupport");
  auto* options = Find<QPushButton>("btnCleanOptions");
  ASSERT_TRUE(options->isEnabled());
  Find<QTabWidget>("pgOptions")->setCurrentWidget(Find<QWidget>("tsRecords"));
  ExpectRecordOptionTextsFit(*window_->CurrentPage());

  bool shown = false;
  // The zero-delay timer fires inside the modal loop that the click below starts, so the active
  // modal widget is the Clean Options dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFrmCleanOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    Child<QCheckBox>(dialog, "chkMultiColumnSupport")->setChecked(true);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  QTest::mouseClick(options, Qt::LeftButton);
  EXPECT_TRUE(shown);
  // Escape cancels, so the tick set inside the dialog does not reach the page.
  EXPECT_FALSE(multi->isChecked()) << "a cancelled dialog copies nothing back";

  shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFrmCleanOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Clean Options");
    ExpectRecordOptionTextsFit(*dialog);
    auto* list = Child<TListView>(dialog, "lvReorder");
    // The reorder list stays disabled until multi-column support is ticked in the dialog.
    EXPECT_FALSE(list->isEnabled()) << "record options need Multi Column Support";
    Child<QCheckBox>(dialog, "chkMultiColumnSupport")->setChecked(true);
    Child<QCheckBox>(dialog, "chkCapitalize")->setChecked(true);
    Child<QLineEdit>(dialog, "txtCapitalizeFields")->setText("1");
    Child<QCheckBox>(dialog, "chkEmailsInFront")->setChecked(true);
    Child<QCheckBox>(dialog, "chkReorderFields")->setChecked(true);
    // Ticking Reorder Fields clears Emails In Front.
    EXPECT_FALSE(Child<QCheckBox>(dialog, "chkEmailsInFront")->isChecked()) << "the two exclude each other";
    ASSERT_TRUE(list->isEnabled());

    // Field 1 goes to position 2 through "Move field"; field 2 moves up to 1.
    QTimer::singleShot(0, [&] {
      auto* move = qobject_cast<TFrmMoveField*>(QApplication::activeModalWidget());
      ASSERT_NE(move, nullptr);
      EXPECT_EQ(Child<QLineEdit>(move, "txtFrom")->text(), "1");
      EXPECT_TRUE(Child<QRadioButton>(move, "rbMoveFrom")->isChecked());
      auto* to = Child<QComboBox>(move, "cbTo");
      EXPECT_EQ(to->count(), 40);
      to->setCurrentIndex(1);
      QTest::mouseClick(Child<QPushButton>(move, "btnOK"), Qt::LeftButton);
    });
    dialog->Options().EditReorderRow(0);
    // Field 1 moved down to position 2, so field 2 moved up to 1.
    EXPECT_EQ(FirstPositions(*list), (QStringList{"2", "1", "3", "4"}));
    // Field 3 is removed; the fields after it close the gap.
    dialog->Options().RemoveReorderRow(2);
    EXPECT_EQ(FirstPositions(*list), (QStringList{"2", "1", "Remove", "3"}));
    // A removed field offers one position more, with "Remove" chosen.
    QTimer::singleShot(0, [&] {
      auto* move = qobject_cast<TFrmMoveField*>(QApplication::activeModalWidget());
      ASSERT_NE(move, nullptr);
      EXPECT_TRUE(Child<QRadioButton>(move, "rbRemove")->isChecked());
      EXPECT_EQ(Child<QComboBox>(move, "cbTo")->count(), 40);
      QTest::mouseClick(Child<QPushButton>(move, "btnCancel"), Qt::LeftButton);
    });
    dialog->Options().EditReorderRow(2);
    EXPECT_EQ(FirstPositions(*list), (QStringList{"2", "1", "Remove", "3"}));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
  });
  // OK in the dialog copies its options back to the page.
  QTest::mouseClick(options, Qt::LeftButton);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(multi->isChecked());
  EXPECT_EQ(FirstPositions(*Find<TListView>("lvReorder")), (QStringList{"2", "1", "Remove", "3"}));

  EXPECT_TRUE(RunToEnd().starts_with("Process completed."));
  EXPECT_EQ(window_->ProcessLine()->text(), "Clean Mail Lists:");
  EXPECT_EQ(ReadFile(Path("out.txt")), "john@example.com,John Smith\r\n");
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.LastMessage().toStdString();

  // The edited options are part of the page's stored state.
  TLines state;
  // The state saved with the edited options brings them back after the page is changed by hand.
  window_->CurrentPage()->SaveState(state);
  Find<QCheckBox>("chkCapitalize")->setChecked(false);
  Find<TListView>("lvReorder")->Item(0)->setText(1, "1");
  bool found = false;
  window_->CurrentPage()->LoadState(window_->CurrentPage()->ClassSectionName(), state, found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(Find<QCheckBox>("chkCapitalize")->isChecked());
  EXPECT_EQ(FirstPositions(*Find<TListView>("lvReorder")), (QStringList{"2", "1", "Remove", "3"}));
}

// The "To" numbers stay 1..k without gaps whichever way a row moves (0 = removed).
TEST(ReorderListTest, RenumbersWithoutGaps) {
  struct TCase {
    std::vector<int> before;
    int row, target;
    std::vector<int> after;
  };
  const TCase cases[] = {
      {{1, 2, 3, 4}, 0, 3, {3, 1, 2, 4}},  // down: the rows between move up
      {{1, 2, 3, 4}, 3, 1, {2, 3, 4, 1}},  // up: the rows between move down
      {{1, 2, 3, 4}, 1, 0, {1, 0, 2, 3}},  // removed: the rows above close the gap
      {{1, 0, 2, 3}, 1, 1, {2, 1, 3, 4}},  // put back: the rows from its place on make room
      {{1, 0, 2, 3}, 1, 4, {1, 4, 2, 3}},  // put back after the last
      {{1, 0, 2, 3}, 1, 5, {1, 0, 2, 3}},  // beyond k + 1: unchanged
      {{1, 2, 3, 4}, 0, 5, {1, 2, 3, 4}},  // a kept row beyond k: unchanged
  };
  for (const TCase& c : cases) {
    std::vector<int> positions = c.before;
    MoveReorderPosition(positions, c.row, c.target);
    EXPECT_EQ(positions, c.after) << "row " << c.row << " to " << c.target;
  }
}

// Before the user copy exists, the built-in list is loaded, starting ".ac", ".ad". Accepting
// writes the memo's lines with CR LF and reloads them as the list. A dialog opened once the file
// exists shows its path in the title.
TEST_F(CleanFrameTest, CountryDomainsEditorWritesTheUserCopy) {
  const auto file = ReferenceListPath(TReferenceList::CountryDomains, ProgramDir());
  ASSERT_FALSE(std::filesystem::exists(file));
  TFrmCountryDomains dialog(LoadReferenceList(TReferenceList::CountryDomains, ProgramDir()), file);
  EXPECT_EQ(dialog.windowTitle(), "Country Domains");
  EXPECT_TRUE(dialog.Memo()->toPlainText().startsWith(".ac\n.ad\n"));
  dialog.Memo()->setPlainText("uk\n.de");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ReadFile(file), "uk\r\n.de\r\n");
  EXPECT_EQ(LoadReferenceList(TReferenceList::CountryDomains, ProgramDir()),
            (std::vector<std::string>{"uk", ".de"}));
  TFrmCountryDomains again(LoadReferenceList(TReferenceList::CountryDomains, ProgramDir()), file);
  EXPECT_EQ(again.windowTitle().toStdString(), "Country Domains - " + file.string());
}

// Skipped unless the SQLite ODBC driver is at this path. An odbcinst.ini in the test directory
// registers it under the name SQLite3, for the driver manager to find through the two environment
// variables.
TEST_F(CleanFrameTest, OdbcSourceListsTablesAndExtractsRecords) {
  const std::filesystem::path driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  if (!std::filesystem::exists(driver)) GTEST_SKIP() << "libsqliteodbc is not installed";
  std::filesystem::create_directories(Path("odbc"));
  WriteFile(Path("odbc") / "odbcinst.ini", "[SQLite3]\nDriver=" + driver.string() + "\n");
  // The third argument 1 overwrites any value already set.
  setenv("ODBCSYSINI", Path("odbc").c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  const std::string database = Path("crm.db").string();
  for (const char* sql : {"create table contacts(name text, mail text)",
                          "insert into contacts values('Ann', 'ann@example.com')",
                          "insert into contacts values('Bob', 'none')"})
    TOdbcQuery("Driver=SQLite3;Database=" + database, sql);

  auto& page = static_cast<TCleanFrame&>(*window_->CurrentPage());
  Find<QTabWidget>("pgSource")->setCurrentWidget(Find<QWidget>("tsOdbc"));
  // Given a database file, the page builds the connection string, chooses the first table and
  // writes a select for it.
  page.UseDatabaseFile(QString::fromStdString(database));
  EXPECT_EQ(Find<QLineEdit>("txtConnectionString")->text().toStdString(),
            "Driver=SQLite3;Database=" + database);
  EXPECT_EQ(Find<QComboBox>("cbTable")->currentText(), "contacts");
  EXPECT_EQ(Find<QPlainTextEdit>("memSQL")->toPlainText(), "select * from contacts");

  // The preview shows at most ten rows whatever the SQL dialect.
  TFrmQueryResult preview(Find<QLineEdit>("txtConnectionString")->text(), "select * from contacts");
  EXPECT_EQ(preview.Execute(), QString());
  EXPECT_EQ(preview.Grid()->rowCount(), 2);
  EXPECT_EQ(preview.Grid()->item(0, 1)->text(), "ann@example.com");

  // Extracting records keeps only rows with an address, so Bob's row with "none" is left out.
  Find<QRadioButton>("rbExtractRecords")->setChecked(true);
  Find<QLineEdit>("txtOutputFileName")->setText(QString::fromStdString(Path("out.txt").string()));
  EXPECT_TRUE(RunToEnd().starts_with("Process completed."));
  EXPECT_EQ(window_->ProcessLine()->text(), "Extract From ODBC:");
  EXPECT_EQ(ReadFile(Path("out.txt")), "Ann,ann@example.com\r\n");
}

}  // namespace
}  // namespace brenvik
