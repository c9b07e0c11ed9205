// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace brenvik {

// The "Query Result" window of the Extract And Clean page: shows the first ten rows of an SQL
// text on a connection (limited through the driver's maximum-rows attribute, so the SQL works
// on any database) and their count. Runs the query when shown and on "Execute SQL".
class TFrmQueryResult : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned long kMaxRows = 10;

  TFrmQueryResult(const QString& connectionString, const QString& sql, QWidget* parent = nullptr);

  // Runs the memo's SQL text and fills the grid; a database error is shown in the grid's place
  // of the count ("Records Count: 0") and returned.
  QString Execute();
  QTableWidget* Grid() const { return grid_; }
  QLabel* CountLabel() const { return count_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString connection_;
  QPlainTextEdit* sql_;
  QTableWidget* grid_;
  QLabel* count_;
  bool shown_ = false;
};

}  // namespace brenvik
