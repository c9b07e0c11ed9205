// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmCount.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/pages/CountResultsFrame.h"
#include "ui/widgets/CountChart.h"

namespace brenvik {

// `results` may be null; then the chart view stays empty, and the frame still gets the null
// pointer.
TFrmCount::TFrmCount(std::shared_ptr<const TCountResults> results, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmCount"));
  setWindowTitle(tr("Count Results"));
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  frame_ = new TCountResultsFrame(splitter);
  chart_ = new QChartView(splitter);
  chart_->setObjectName(QStringLiteral("chvCount"));
  chart_->setRenderHint(QPainter::Antialiasing);
  // The chart is built before `results` is moved into the frame, which leaves the pointer empty.
  if (results) chart_->setChart(CreateCountChart(*results));  // the view takes ownership
  frame_->SetResults(std::move(results));
  splitter->addWidget(frame_);
  splitter->addWidget(chart_);
  // Equal stretch factors split any extra width evenly when the window is resized.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  chart_->setMinimumWidth(420);
  layout->addWidget(splitter, 1);

  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // "Close" joins the frame's own button row beside "Save" instead of getting a row of its own.
  frame_->ButtonRow()->addWidget(close);
  resize(1180, 640);
  // The table needs little more than its three columns; the chart gets the rest.
  splitter->setSizes({520, 660});
}

TFrmCount::~TFrmCount() = default;

}  // namespace brenvik
