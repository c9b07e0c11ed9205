// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listops/CountResults.h"

class QChart;
class QWidget;

namespace brenvik {

// One bar of the count chart.
struct TChartBar {
  std::string Label;
  uint64_t Count;
};

// The bars of the count chart: the `largest` domains by count, largest first (equal counts in
// row order), then, when more domains exist, one bar "All others" with the rest of the total.
std::vector<TChartBar> CountChartBars(const TCountResults& results, size_t largest = 20);

// A horizontal bar chart of CountChartBars, each bar labelled with its share of the total.
// The caller owns the chart.
QChart* CreateCountChart(const TCountResults& results);

}  // namespace brenvik
