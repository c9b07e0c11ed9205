// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "listops/CountResults.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace brenvik {

class TCountResultsModel;

// The heading above a count's table: " Total: 6 addresses in 3 domains", or " Total: 9 lines"
// in line mode, with the counted words in their singular or plural form.
std::string CountHeading(const TCountResults& results);

// Writes the result rows to `fileName`, each followed by CR LF; with `csv` every TAB becomes
// ",". Raises EOSError when the file cannot be written.
void SaveCountRows(const TCountResults& results, const std::string& fileName, bool csv);

// The results of Count Addresses as the page and the "Count Results" window show them: the
// heading, the counters of too-long lines and lines without "@", the table (fed from the shared
// rows) and "Save".
class TCountResultsFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TCountResultsFrame(QWidget* parent = nullptr);
  ~TCountResultsFrame() override;

  void SetResults(std::shared_ptr<const TCountResults> results);
  const std::shared_ptr<const TCountResults>& Results() const noexcept { return results_; }
  // The row of buttons below the table, for a page to add its own.
  QBoxLayout* ButtonRow() const noexcept { return buttons_; }

  // "Save": asks for a name (.csv or .tdf) and writes the rows; refuses other extensions.
  void Save();

 private:
  std::shared_ptr<const TCountResults> results_;
  TCountResultsModel* model_;
  QLabel* heading_;
  QLabel* tooLong_;
  QLabel* noAt_;
  QTableView* table_;
  QPushButton* save_;
  QBoxLayout* buttons_;
};

}  // namespace brenvik
