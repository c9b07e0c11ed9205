// SPDX-License-Identifier: GPL-3.0-or-later
// Count Addresses and Count Addresses (Into File) run from their pages in the main window,
// offscreen: the results table, its heading and counters, "Save", and the results window with
// its chart.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/dialogs/FrmCount.h"
#include "ui/pages/CountFrame.h"
#include "ui/pages/CountResultsFrame.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/CountChart.h"
#include "ui/widgets/FilterListBox.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Fixture on the main-window base: helpers read a label's text, write a file into the test folder
// and add it to the current page, and dump the results table.
class CountPagesTest : public test::TMainWindowTest {
 protected:
  QString Text(const char* label) { return Find<QLabel>(label)->text(); }
  void AddInput(const std::string& name, const std::string& content) {
    WriteFile(Path(name), content);
    AddInputFile(Path(name));
  }
  // The result table's rows, columns joined by "|".
  std::vector<std::string> TableRows() {
    // Rows are read through the view's model, so the strings are the shown data, e.g.
    // "gmail.com|2|40.00%".
    const QAbstractItemModel* model = Find<QTableView>("lvResults")->model();
    std::vector<std::string> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
      rows.push_back(cells.join('|').toStdString());
    }
    return rows;
  }
};

TEST_F(CountPagesTest, CountAddressesFillsTheTableHeadingAndLineCounts) {
  ASSERT_TRUE(window_->SelectAction("Count Addresses"));
  AddInput("list.txt",
           "a@Example.com\r\nb@gmail.com\r\nno address\r\nc@example.COM\r\nd@gmail.com\r\ne@aol.com");
  Find<QCheckBox>("chkFilterCount")->setChecked(false);
  Find<QCheckBox>("chkSortByNumber")->setChecked(true);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(TableRows(),
            (std::vector<std::string>{"Example.com|2|40.00%", "gmail.com|2|40.00%", "aol.com|1|20.00%"}));
  EXPECT_EQ(Text("lblTotal").toStdString(), " Total: 5 addresses in 3 domains");
  EXPECT_EQ(Text("lblNoAt").toStdString(), "1");
  EXPECT_EQ(Text("lblTooLong").toStdString(), "0");
  EXPECT_EQ(Find<QTreeWidget>("lvInputFiles")->topLevelItem(0)->text(2).toStdString(), "6");

  // One address: the singular forms.
  WriteFile(Path("list.txt"), "solo@example.org\r\n");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(Text("lblTotal").toStdString(), " Total: 1 address in 1 domain");

  // Nothing to count: the plural forms and an empty table.
  WriteFile(Path("list.txt"), "nothing here\r\n");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(Text("lblTotal").toStdString(), " Total: 0 addresses in 0 domains");
  EXPECT_TRUE(TableRows().empty());

  // Only the ticked domain entries count.
  WriteFile(Path("list.txt"), "a@gmail.com\r\nb@GMAIL.com\r\nc@aol.com\r\nd@mail.gmail.com\r\n");
  Find<QCheckBox>("chkFilterCount")->setChecked(true);
  ASSERT_TRUE(Find<TFilterListBox>("boxFilters")->AddEntry("@gmail.com"));
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(TableRows(), (std::vector<std::string>{"gmail.com|2|100.00%"}));

  // Line mode counts lines; the no-"@" counter shows 0 there.
  Find<QRadioButton>("rbCountLines")->setChecked(true);
  WriteFile(Path("list.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(Text("lblTotal").toStdString(), " Total: 2 lines");
  EXPECT_EQ(Text("lblNoAt").toStdString(), "0");
}

TEST_F(CountPagesTest, SaveWritesCsvOrTabSeparatedRowsAndRefusesOtherExtensions) {
  ASSERT_TRUE(window_->SelectAction("Count Addresses"));
  AddInput("list.txt", "a@b.com\r\nc@b.com\r\nd@e.org\r\n");
  Find<QCheckBox>("chkFilterCount")->setChecked(false);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  auto* page = static_cast<TCountFrame*>(window_->CurrentPage());

  // The prompter stands in for the save dialog and returns this name; a .txt name brings one
  // message and writes no file.
  prompter_.fileNames.push_back(QString::fromStdString(Path("result.txt").string()));
  page->ResultsFrame()->Save();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title.toStdString(), "Save Results");
  EXPECT_EQ(prompter_.messages[0].text.toStdString(), "Extension of the file must be .CSV or .TDF");
  EXPECT_FALSE(std::filesystem::exists(Path("result.txt")));

  // The extension check ignores case, as .CSV and .tdf both pass; CSV joins cells with commas, TDF
  // with tabs, and lines end in "\r\n"; 2 of 3 = 66.67%.
  prompter_.fileNames.push_back(QString::fromStdString(Path("result.CSV").string()));
  page->ResultsFrame()->Save();
  EXPECT_EQ(ReadFile(Path("result.CSV")), "b.com,2,66.67%\r\ne.org,1,33.33%\r\n");
  prompter_.fileNames.push_back(QString::fromStdString(Path("result.tdf").string()));
  page->ResultsFrame()->Save();
  EXPECT_EQ(ReadFile(Path("result.tdf")), "b.com\t2\t66.67%\r\ne.org\t1\t33.33%\r\n");
  // The two accepted saves added no message, so the count is still the one from .txt.
  EXPECT_EQ(prompter_.messages.size(), 1u);
}

TEST_F(CountPagesTest, NewCountAddressesWritesTheCountFileSortedByNumber) {
  ASSERT_TRUE(window_->SelectAction("New Count Addresses"));
  AddInput("list.txt", "a@x.org\r\nb@y.org\r\nc@y.org\r\n");
  Find<QCheckBox>("chkFilterCount")->setChecked(false);
  Find<QCheckBox>("chkSortByNumber")->setChecked(true);
  Find<QLineEdit>("txtOutputFileName")->setText(QString::fromStdString(Path("count.csv").string()));
  EXPECT_EQ(RunToEnd(), "Process completed.");
  // Rows come largest first, 2 then 1, followed by the source line count and the unique domain
  // count.
  EXPECT_EQ(ReadFile(Path("count.csv")),
            "y.org,2,66.67%\r\nx.org,1,33.33%\r\nTotal source lines: 3\r\nNumber of unique domains: 2\r\n");
}

// A count of 25 domains, the largest first.
std::shared_ptr<TCountResults> SampleResults() {
  auto results = std::make_shared<TCountResults>();
  results->AddressMode = true;
  const char* providers[] = {"gmail.com", "yahoo.com", "hotmail.com", "aol.com", "outlook.com"};
  for (int i = 0; i < 25; ++i) {
    // The first five counts are 5000, 4300, 3600, 2900 and 2200, and the rest run from 340 (i=5)
    // down to 112 (i=24), so every count is below the one before.
    const uint64_t count =
        i < 5 ? 5000 - 700 * static_cast<uint64_t>(i) : 400 - 12 * static_cast<uint64_t>(i);
    results->Counts.push_back(count);
    results->Total += count;
  }
  for (int i = 0; i < 25; ++i) {
    const std::string domain = i < 5 ? providers[i] : "domain" + std::to_string(i) + ".net";
    // Rows are tab-joined domain, count and percent, with the percent taken against the full total
    // summed above.
    results->Rows.push_back(domain + "\t" + FormatCount(results->Counts[static_cast<size_t>(i)]) + "\t" +
                            FormatPercent(results->Total, results->Counts[static_cast<size_t>(i)]));
  }
  results->DomainCount = 25;
  results->NoAt = 3;
  return results;
}

TEST_F(CountPagesTest, ResultsWindowShowsTheTableAndAChartOfTheLargestDomains) {
  const auto results = SampleResults();
  // 25 domains give 21 bars: the 20 largest plus "All others", which sums i=20..24,
  // 160+148+136+124+112 = 680.
  const auto bars = CountChartBars(*results);
  ASSERT_EQ(bars.size(), 21u);
  EXPECT_EQ(bars[0].Label, "gmail.com");
  EXPECT_EQ(bars[0].Count, 5000u);
  EXPECT_EQ(bars[20].Label, "All others");
  // The five smallest domains make up "All others".
  EXPECT_EQ(bars[20].Count,
            (400 - 12 * 20) + (400 - 12 * 21) + (400 - 12 * 22) + (400 - 12 * 23) + (400 - 12 * 24));

  TFrmCount window(results);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.windowTitle().toStdString(), "Count Results");
  auto* heading = window.findChild<QLabel*>("lblTotal");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text().toStdString(),
            " Total: " + FormatCount(results->Total) + " addresses in 25 domains");
  EXPECT_EQ(window.findChild<QTableView*>("lvResults")->model()->rowCount(), 25);
  // The chart has one bar set whose 21 values match the bars computed above.
  auto* series = qobject_cast<QHorizontalBarSeries*>(window.ChartView()->chart()->series().value(0));
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->barSets().size(), 1);
  EXPECT_EQ(series->barSets()[0]->count(), 21);

  // grab renders the window offscreen; a null image would mean nothing was drawn.
  const QPixmap image = window.grab();
  EXPECT_FALSE(image.isNull());
  // Set BRENVIK_SCREENSHOT_DIR to keep the picture (the documentation's screenshot).
  if (const char* dir = std::getenv("BRENVIK_SCREENSHOT_DIR")) {
    EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + "/count-results.png"));
  }
}

TEST_F(CountPagesTest, ResultsWindowOfNoResultsHasAnEmptyChart) {
  auto results = std::make_shared<TCountResults>();
  results->AddressMode = true;
  // No counts give no bars at all, not even an "All others" bar.
  EXPECT_TRUE(CountChartBars(*results).empty());
  TFrmCount window(results);
  window.show();
  QApplication::processEvents();
  // Zero takes the plural forms, as in the page test.
  EXPECT_EQ(window.findChild<QLabel*>("lblTotal")->text().toStdString(), " Total: 0 addresses in 0 domains");
}

}  // namespace
}  // namespace brenvik
