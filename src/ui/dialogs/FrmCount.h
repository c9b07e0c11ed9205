// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

#include "listops/CountResults.h"

class QChartView;

namespace brenvik {

class TCountResultsFrame;

// The modal "Count Results" window: the results of Count Addresses (heading, counters, table,
// "Save") beside a bar chart of the largest domains and the share of all others, and "Close".
class TFrmCount : public QDialog {
  Q_OBJECT
 public:
  TFrmCount(std::shared_ptr<const TCountResults> results, QWidget* parent = nullptr);
  ~TFrmCount() override;

  TCountResultsFrame* ResultsFrame() const noexcept { return frame_; }
  QChartView* ChartView() const noexcept { return chart_; }

 private:
  TCountResultsFrame* frame_;
  QChartView* chart_;
};

}  // namespace brenvik
