// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CountResultsModel.h"

#include <string_view>

namespace brenvik {

namespace {
constexpr int kColumns = 3;

// Column `column` of a TAB-separated row.
std::string_view RowField(std::string_view row, int column) {
  // Skips `column` fields by dropping everything up to each TAB. A row with fewer fields gives an
  // empty view, so its missing columns show blank. For example, "a\t3\t1%" gives "1%" for column
  // 2.
  for (int c = 0; c < column; ++c) {
    const size_t tab = row.find('\t');
    if (tab == std::string_view::npos) return {};
    row.remove_prefix(tab + 1);
  }
  return row.substr(0, row.find('\t'));
}
}  // namespace

// The reset brackets the swap so that attached views drop cached rows and ask again. Null results
// leave an empty table.
void TCountResultsModel::SetResults(std::shared_ptr<const TCountResults> results) {
  beginResetModel();
  results_ = std::move(results);
  endResetModel();
}

int TCountResultsModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: only the invisible root has rows.
  if (parent.isValid() || !results_) return 0;
  return static_cast<int>(results_->Rows.size());
}

int TCountResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TCountResultsModel::data(const QModelIndex& index, int role) const {
  // The row check guards against indexes left over from earlier results.
  if (!results_ || !index.isValid() || index.row() >= rowCount()) return {};
  // The domain column is left-aligned and the number columns are right-aligned.
  if (role == Qt::TextAlignmentRole)
    return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                               : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  const std::string_view field = RowField(results_->Rows[static_cast<size_t>(index.row())], index.column());
  // The field views into the shared row text; a QString is made only for the cell being asked for.
  return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

QVariant TCountResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case 0:
      return tr("Domain");
    case 1:
      return tr("Number Of Addresses");
    case 2:
      return tr("Percentage Of Total");
    default:
      return {};
  }
}

}  // namespace brenvik
