// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

#include "settings/ControlState.h"

namespace brenvik {

// A list view of the pages: items with a caption, sub-items (the "Size" column of the input
// list), an optional tick and an image (0 file, 1 directory). Items can be dragged to another
// place and edited in place; "report" view shows the header and the sub-item columns, "list"
// view only the captions.
class TListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TListView(QWidget* parent = nullptr);

  void SetShowCheckBoxes(bool show);
  bool ShowCheckBoxes() const noexcept { return checkBoxes_; }
  void SetHasImages(bool has) noexcept { images_ = has; }
  bool HasImages() const noexcept { return images_; }
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const noexcept { return readOnly_; }
  void SetReportView(bool report);
  bool ReportView() const noexcept { return !isHeaderHidden(); }

  int Count() const { return topLevelItemCount(); }
  QTreeWidgetItem* Item(int index) const { return topLevelItem(index); }
  QString Caption(int index) const;
  bool IsChecked(int index) const;
  void SetChecked(int index, bool checked);
  int ImageIndex(int index) const;
  void SetImageIndex(int index, int image);
  // Appends an item (ticked when the list shows check boxes).
  QTreeWidgetItem* AppendItem(const QString& caption, const QStringList& subItems = {}, int image = 0);
  // Indexes of the items that take part: the ticked ones when the list shows check boxes,
  // otherwise all.
  QList<int> TakingPart() const;
  // The caption an item had before an in-place edit (its last accepted caption).
  QString AcceptedCaption(int index) const;
  void SetAcceptedCaption(int index, const QString& caption);
  // Moves the item at `from` to `to`; the items between shift by one place.
  void MoveItem(int from, int to);

 signals:
  // An item was moved by dragging (the template then re-checks the start).
  void ItemMoved(int from, int to);

 protected:
  void dropEvent(QDropEvent* event) override;

 private:
  void ApplyItemFlags(QTreeWidgetItem* item) const;

  bool checkBoxes_ = true;
  bool images_ = true;
  bool readOnly_ = false;
};

// The persisted state of a TListView.
class TListViewState : public IListViewState {
 public:
  explicit TListViewState(TListView& view) : view_(view) {}
  int Count() const override { return view_.Count(); }
  std::string Caption(int index) const override;
  std::vector<std::string> SubItems(int index) const override;
  bool ShowsCheckBoxes() const override { return view_.ShowCheckBoxes(); }
  bool HasImages() const override { return view_.HasImages(); }
  bool Checked(int index) const override { return view_.IsChecked(index); }
  int ImageIndex(int index) const override { return view_.ImageIndex(index); }
  void Append() override { view_.AppendItem(QString()); }
  void SetCaption(int index, const std::string& caption) override;
  void SetSubItems(int index, const std::vector<std::string>& subItems) override;
  void SetChecked(int index, bool checked) override { view_.SetChecked(index, checked); }
  void SetImageIndex(int index, int imageIndex) override { view_.SetImageIndex(index, imageIndex); }

 private:
  TListView& view_;
};

}  // namespace brenvik
