// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/InputListView.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QStyle>

namespace brenvik {

namespace {
// Custom data roles on column 0: the image index, and the last accepted caption.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kAcceptedCaptionRole = Qt::UserRole + 2;
}  // namespace

// A flat, multi-selection list whose items move only within itself by dragging and are edited only
// with the edit key.
TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
}

void TListView::SetShowCheckBoxes(bool show) {
  checkBoxes_ = show;
  // Items already in the list get their flags and check state reapplied.
  for (int i = 0; i < Count(); ++i) ApplyItemFlags(Item(i));
}

void TListView::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  for (int i = 0; i < Count(); ++i) ApplyItemFlags(Item(i));
}

// List view hides the header and every column from 1 up that exists at the time of the call.
void TListView::SetReportView(bool report) {
  setHeaderHidden(!report);
  for (int column = 1; column < columnCount(); ++column) setColumnHidden(column, !report);
}

// Items are made checkable only while check boxes are shown and editable unless the list is
// read-only. An item with no check state yet is ticked, while an existing tick is kept. Clearing
// the check-state data when boxes are hidden removes the box from the item.
void TListView::ApplyItemFlags(QTreeWidgetItem* item) const {
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
  if (checkBoxes_) flags |= Qt::ItemIsUserCheckable;
  if (!readOnly_) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  if (checkBoxes_) {
    if (!item->data(0, Qt::CheckStateRole).isValid()) item->setCheckState(0, Qt::Checked);
  } else {
    item->setData(0, Qt::CheckStateRole, QVariant());
  }
}

QString TListView::Caption(int index) const {
  return Item(index)->text(0);
}

bool TListView::IsChecked(int index) const {
  // Returns false whenever check boxes are hidden, whatever state the item stored.
  return checkBoxes_ && Item(index)->checkState(0) == Qt::Checked;
}

void TListView::SetChecked(int index, bool checked) {
  // Does nothing while check boxes are hidden.
  if (checkBoxes_) Item(index)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

int TListView::ImageIndex(int index) const {
  return Item(index)->data(0, kImageRole).toInt();
}

void TListView::SetImageIndex(int index, int image) {
  QTreeWidgetItem* item = Item(index);
  item->setData(0, kImageRole, image);
  // The index is stored in every case, but an icon is set only when images are on: 1 gives the
  // directory icon and any other value the file icon.
  if (images_) item->setIcon(0, style()->standardIcon(image == 1 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
}

// Sub-items go into columns 1 and up, right-aligned, and the accepted caption starts out as the
// caption. Flags are applied before the item is added. The image is set afterwards because
// SetImageIndex finds the item by its index, Count() - 1.
QTreeWidgetItem* TListView::AppendItem(const QString& caption, const QStringList& subItems, int image) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, caption);
  for (int i = 0; i < subItems.size(); ++i) {
    item->setText(i + 1, subItems[i]);
    item->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
  }
  item->setData(0, kAcceptedCaptionRole, caption);
  ApplyItemFlags(item);
  addTopLevelItem(item);
  SetImageIndex(Count() - 1, image);
  return item;
}

QString TListView::AcceptedCaption(int index) const {
  return Item(index)->data(0, kAcceptedCaptionRole).toString();
}

void TListView::SetAcceptedCaption(int index, const QString& caption) {
  Item(index)->setData(0, kAcceptedCaptionRole, caption);
}

QList<int> TListView::TakingPart() const {
  QList<int> result;
  for (int i = 0; i < Count(); ++i)
    if (!checkBoxes_ || IsChecked(i)) result.push_back(i);
  return result;
}

void TListView::MoveItem(int from, int to) {
  // Equal or out-of-range indexes are ignored.
  if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count()) return;
  // Signals stay blocked while the item is taken out and inserted again. Afterwards the moved item
  // becomes the only selected and current item, and ItemMoved reports the move.
  const bool blocked = blockSignals(true);
  QTreeWidgetItem* item = takeTopLevelItem(from);
  insertTopLevelItem(to, item);
  blockSignals(blocked);
  clearSelection();
  setCurrentItem(item);
  item->setSelected(true);
  emit ItemMoved(from, to);
}

void TListView::dropEvent(QDropEvent* event) {
  // One selected item dropped on another moves there; everything else is ignored, so a drop
  // can never nest items or lose one.
  const auto selected = selectedItems();
  // The drop target is the item under the drop point, or null over empty space.
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // The event is accepted with IgnoreAction so that Qt makes no move of its own and the dragged
  // item is not removed from its source.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (selected.size() != 1 || !target || target == selected.first()) return;
  MoveItem(indexOfTopLevelItem(selected.first()), indexOfTopLevelItem(target));
}

std::string TListViewState::Caption(int index) const {
  return view_.Caption(index).toStdString();
}

std::vector<std::string> TListViewState::SubItems(int index) const {
  std::vector<std::string> result;
  QTreeWidgetItem* item = view_.Item(index);
  for (int column = 1; column < item->columnCount(); ++column)
    result.push_back(item->text(column).toStdString());
  return result;
}

// Setting a caption also makes it the accepted caption, so a restored caption counts as accepted.
void TListViewState::SetCaption(int index, const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  view_.Item(index)->setText(0, text);
  view_.SetAcceptedCaption(index, text);
}

// Only the columns given are set; any further columns keep their text.
void TListViewState::SetSubItems(int index, const std::vector<std::string>& subItems) {
  QTreeWidgetItem* item = view_.Item(index);
  for (size_t i = 0; i < subItems.size(); ++i) {
    item->setText(static_cast<int>(i) + 1, QString::fromStdString(subItems[i]));
    item->setTextAlignment(static_cast<int>(i) + 1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

}  // namespace brenvik
