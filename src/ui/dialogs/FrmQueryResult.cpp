// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmQueryResult.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cleaning/actions/OdbcSource.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "ui/run/Prompter.h"

namespace brenvik {

namespace {
// Joins the language table's records-count text, ": " and the number, so a count of 3 ends in ":
// 3".
QString RecordsCount(long long count) {
  return QString::fromUtf8(Text(cRecordsCount).c_str()) + QStringLiteral(": ") + QString::number(count);
}
}  // namespace

// Lays out the SQL memo, the read-only grid, which takes all spare height through stretch factor
// 1, and a bottom row with the count label and the two buttons. The query does not run here; it
// runs on the first show.
TFrmQueryResult::TFrmQueryResult(const QString& connectionString, const QString& sql, QWidget* parent)
    : QDialog(parent), connection_(connectionString) {
  setObjectName(QStringLiteral("FrmQueryResult"));
  setWindowTitle(tr("Query Result"));
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("SQL Text"), this));
  sql_ = new QPlainTextEdit(sql, this);
  sql_->setObjectName(QStringLiteral("memSQLText"));
  sql_->setMaximumHeight(80);
  layout->addWidget(sql_);
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("grdResult"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(grid_, 1);
  auto* buttons = new QHBoxLayout();
  count_ = new QLabel(RecordsCount(0), this);
  count_->setObjectName(QStringLiteral("lblRecordsCount"));
  buttons->addWidget(count_);
  buttons->addStretch(1);
  auto* execute = new QPushButton(tr("Execute SQL"), this);
  auto* close = new QPushButton(tr("Close"), this);
  buttons->addWidget(execute);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // "Execute SQL" runs the memo's current text, which the user may have edited. An error comes
  // back as text and is shown in an error box.
  connect(execute, &QPushButton::clicked, this, [this] {
    const QString error = Execute();
    if (!error.isEmpty()) Prompter().Message(this, IPrompter::TKind::Error, windowTitle(), error);
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmQueryResult::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent fires every time the dialog is shown. shown_ limits the automatic run to the first
  // show.
  if (shown_) return;
  shown_ = true;
  const QString error = Execute();
  if (!error.isEmpty()) Prompter().Message(this, IPrompter::TKind::Error, windowTitle(), error);
}

QString TFrmQueryResult::Execute() {
  // Items, rows and columns are cleared and the count reset first, so a query that fails at once
  // leaves an empty grid showing a count of 0.
  grid_->clear();
  grid_->setRowCount(0);
  grid_->setColumnCount(0);
  count_->setText(RecordsCount(0));
  try {
    TOdbcQuery query(connection_.toUtf8().toStdString(), sql_->toPlainText().toUtf8().toStdString(),
                     kMaxRows);
    QStringList headers;
    for (const auto& name : query.ColumnNames()) headers << QString::fromStdString(name);
    grid_->setColumnCount(static_cast<int>(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
    std::vector<std::string> fields;
    int row = 0;
    // kMaxRows is passed to the query above and is also enforced here. The loop stops at ten rows
    // even if Next would deliver more.
    while (row < static_cast<int>(kMaxRows) && query.Next(fields)) {
      grid_->insertRow(row);
      // Each row gets as many cells as Next returned fields. Fields are read as UTF-8.
      for (size_t c = 0; c < fields.size(); ++c)
        grid_->setItem(row, static_cast<int>(c), new QTableWidgetItem(QString::fromUtf8(fields[c].c_str())));
      ++row;
    }
    // A RowCount of zero or more is shown as the count. A negative one falls back to the rows
    // loaded: with -1 and 7 rows fetched, the label shows 7.
    count_->setText(RecordsCount(query.RowCount() >= 0 ? query.RowCount() : row));
  } catch (const std::exception& ex) {
    // Any std::exception becomes the returned error text. Headers and rows filled before the throw
    // stay in the grid.
    return QString::fromStdString(ExceptionText(ex));
  }
  return {};
}

}  // namespace brenvik
