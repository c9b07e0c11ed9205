// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CountChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <numeric>

#include "engine/runtime/MLProcess.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmCount.h"

namespace brenvik {

using namespace qtext;

// Only rows that have both a row text and a count are used. The index list is partially sorted so
// that just the first `shown` indices are ordered, by count descending and ties by row index. For
// example, counts 5, 9, 5 with largest 2 give row 1 then row 0.
std::vector<TChartBar> CountChartBars(const TCountResults& results, size_t largest) {
  const size_t rows = std::min(results.Rows.size(), results.Counts.size());
  std::vector<size_t> order(rows);
  std::iota(order.begin(), order.end(), size_t{0});
  const size_t shown = std::min(largest, rows);
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&](size_t a, size_t b) {
                      return results.Counts[a] != results.Counts[b] ? results.Counts[a] > results.Counts[b]
                                                                    : a < b;
                    });
  std::vector<TChartBar> bars;
  uint64_t inBars = 0;
  for (size_t i = 0; i < shown; ++i) {
    const std::string& row = results.Rows[order[i]];
    // The label is the row text before its first TAB; a row without a TAB is used whole, because
    // find returns npos and substr then takes everything.
    bars.push_back(TChartBar{row.substr(0, row.find('\t')), results.Counts[order[i]]});
    inBars += results.Counts[order[i]];
  }
  // The extra bar appears only when rows were left out, and it carries Total minus the counts
  // already in bars. For example, with Total 19 and bars of 9 and 5, "All others" gets 5.
  if (rows > shown) bars.push_back(TChartBar{U(TFrmCount::tr("All others")), results.Total - inBars});
  return bars;
}

// Builds a new chart with its series and both axes attached. Qt parents the set, series and axes
// to the chart, so the caller only has to own the returned chart.
QChart* CreateCountChart(const TCountResults& results) {
  const auto bars = CountChartBars(results);
  auto* chart = new QChart();
  chart->setObjectName(QStringLiteral("chtCount"));
  chart->setTitle(TFrmCount::tr("Largest domains and all others"));
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);

  auto* set = new QBarSet(TFrmCount::tr("Addresses"));
  QStringList categories;
  uint64_t largest = 0;
  // Bars are drawn from the bottom up: the largest domain goes last so that it is on top.
  for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
    *set << static_cast<qreal>(it->Count);
    // Each category reads as the bar's label, two spaces, then FormatPercent of the total and that
    // bar's count.
    categories << Q(it->Label + "  " + FormatPercent(results.Total, it->Count));
    largest = std::max(largest, it->Count);
  }
  auto* series = new QHorizontalBarSeries();
  series->append(set);
  series->setBarWidth(0.7);
  chart->addSeries(series);

  auto* domains = new QBarCategoryAxis();
  domains->append(categories);
  chart->addAxis(domains, Qt::AlignLeft);
  series->attachAxis(domains);
  auto* counts = new QValueAxis();
  // The upper bound is at least 1, so a chart with no bars or only zero counts still gets a
  // non-empty value axis.
  counts->setRange(0, static_cast<qreal>(std::max<uint64_t>(largest, 1)));
  counts->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(counts, Qt::AlignBottom);
  series->attachAxis(counts);
  return chart;
}

}  // namespace brenvik
