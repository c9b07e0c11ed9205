// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <memory>

#include "listops/CountResults.h"

namespace brenvik {

// The rows of a count as a table of three columns (domain, number of addresses, percentage of
// the total), read from the shared result rows when the view asks: the view holds no copy of the
// rows, so a table of millions of domains costs no more than the rows themselves.
class TCountResultsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetResults(std::shared_ptr<const TCountResults> results);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::shared_ptr<const TCountResults> results_;
};

}  // namespace brenvik
