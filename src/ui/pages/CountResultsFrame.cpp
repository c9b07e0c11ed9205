// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/CountResultsFrame.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/io/OutFile.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/MLProcess.h"
#include "lang/LangTexts.h"
#include "lang/Quantities.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/CountResultsModel.h"

namespace brenvik {

using namespace qtext;

// The total is cast to a signed 64-bit count for the formatting helpers; only address mode adds
// the domain part, so a line-mode result still reads as lines only, whatever DomainCount holds.
std::string CountHeading(const TCountResults& results) {
  const auto total = static_cast<int64_t>(results.Total);
  std::string heading = " " + Text(cTotal) + ": ";
  if (results.AddressMode)
    heading += FormatAddresses(total) + " " + FormatInDomains(static_cast<int64_t>(results.DomainCount));
  else
    heading += FormatLines(total);
  return heading;
}

// Rows are written in stored order through one reused buffer, and Open runs before the loop, so an
// empty result still goes through Open and Close; errors from TOutFile pass to the caller, and
// Save catches them.
void SaveCountRows(const TCountResults& results, const std::string& fileName, bool csv) {
  TOutFile file;
  file.Open(fileName);
  std::string line;
  for (const auto& row : results.Rows) {
    line = row;
    // Only TAB characters change: a row "x\ty\tz" is written as "x,y,z".
    if (csv) std::replace(line.begin(), line.end(), '\t', ',');
    file.WriteLine(line);
  }
  file.Close();
}

TCountResultsFrame::TCountResultsFrame(QWidget* parent)
    : QWidget(parent), model_(new TCountResultsModel(this)) {
  setObjectName(QStringLiteral("CountResultsFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("lblTotal"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  layout->addWidget(heading_);

  auto* counters = new QGridLayout();
  // Each counter is a caption and a value label in one grid row; the value label starts at "0" and
  // is returned so SetResults can update it later.
  const auto addCounter = [&](int row, const char* captionName, const QString& caption,
                              const char* valueName) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(captionName));
    auto* value = new QLabel(QStringLiteral("0"), this);
    value->setObjectName(QString::fromLatin1(valueName));
    counters->addWidget(label, row, 0);
    counters->addWidget(value, row, 1);
    return value;
  };
  tooLong_ = addCounter(0, "lblTooLongCaption",
                        tr("Number Of Lines With Length Longer Than Max. Address Length:"), "lblTooLong");
  noAt_ = addCounter(1, "lblNoAtCaption", tr("Lines Without @ Symbol (Invalid Addresses):"), "lblNoAt");
  // The empty third column takes all spare width, keeping captions and values packed to the left.
  counters->setColumnStretch(2, 1);
  layout->addLayout(counters);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("lvResults"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(table_, 1);

  // The stretch comes first, so Save and any button a page later adds through ButtonRow sit at the
  // right edge, in the order added.
  buttons_ = new QHBoxLayout();
  buttons_->addStretch(1);
  save_ = new QPushButton(T(cSave), this);
  save_->setObjectName(QStringLiteral("btnSave"));
  // Stays disabled until SetResults supplies a result with rows.
  save_->setEnabled(false);
  buttons_->addWidget(save_);
  layout->addLayout(buttons_);
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
}

TCountResultsFrame::~TCountResultsFrame() = default;

// A null pointer clears the page: a default TCountResults supplies the counter values, the heading
// becomes empty and Save is disabled. In line mode the no-@ counter shows 0 whatever NoAt holds.
// The model receives the same shared pointer, so the table and the labels read one object.
void TCountResultsFrame::SetResults(std::shared_ptr<const TCountResults> results) {
  results_ = std::move(results);
  model_->SetResults(results_);
  const TCountResults empty;
  const TCountResults& r = results_ ? *results_ : empty;
  heading_->setText(results_ ? Q(CountHeading(r)) : QString());
  tooLong_->setText(Q(FormatCount(r.TooLong)));
  noAt_->setText(Q(FormatCount(r.AddressMode ? r.NoAt : 0)));
  save_->setEnabled(results_ && !r.Rows.empty());
}

// Without results nothing happens. The suffix is compared upper-cased, so "list.Csv" passes and is
// written as CSV, while "list.txt" is refused with a message and nothing is written; any
// std::exception from writing becomes an error message.
void TCountResultsFrame::Save() {
  if (!results_) return;
  const QString title = tr("Save Results");
  const QString name = Prompter().SaveFileName(
      this, title, QString(), tr("Comma Separated Values (*.csv);;Tab Separated Values (*.tdf)"),
      QStringLiteral("csv"));
  if (name.isEmpty()) return;
  const QString ext = QFileInfo(name).suffix().toUpper();
  if (ext != QStringLiteral("CSV") && ext != QStringLiteral("TDF")) {
    Prompter().Message(this, IPrompter::TKind::Error, title,
                       tr("Extension of the file must be .CSV or .TDF"));
    return;
  }
  try {
    SaveCountRows(*results_, U(name), ext == QStringLiteral("CSV"));
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, title, Q(error.what()));
  }
}

}  // namespace brenvik
