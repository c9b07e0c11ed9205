// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QScrollArea>
#include <QString>
#include <QToolButton>
#include <QVector>

class QVBoxLayout;
class QVariantAnimation;

namespace brenvik {

// One entry of the action bar: icon, caption, hint; reports clicks with its identifier.
class TExMenuItem : public QToolButton {
  Q_OBJECT
 public:
  TExMenuItem(int id, const QIcon& icon, const QString& caption, const QString& hint,
              QWidget* parent = nullptr);
  int Id() const noexcept { return id_; }

 private:
  int id_;
};

// A group of items under a header; a click on the header collapses or expands the items.
class TExGroup : public QWidget {
  Q_OBJECT
 public:
  TExGroup(const QString& caption, bool animate, QWidget* parent = nullptr);
  QString Caption() const;
  TExMenuItem* AddItem(int id, const QIcon& icon, const QString& caption, const QString& hint);
  const QVector<TExMenuItem*>& Items() const noexcept { return items_; }
  bool Expanded() const noexcept { return expanded_; }
  void SetExpanded(bool expanded);
  QToolButton* Header() const noexcept { return header_; }

 signals:
  void ItemClicked(int id);

 private:
  QToolButton* header_;
  QWidget* body_;
  QVBoxLayout* bodyLayout_;
  QVariantAnimation* animation_;
  QVector<TExMenuItem*> items_;
  bool animate_;
  bool expanded_ = true;
};

// The action bar: groups shown one under the other, scrolling when taller than its column.
class TExBar : public QScrollArea {
  Q_OBJECT
 public:
  explicit TExBar(QWidget* parent = nullptr);
  // The first group with exactly this caption, or a new one appended at the end.
  TExGroup* GroupFor(const QString& caption);
  const QVector<TExGroup*>& Groups() const noexcept { return groups_; }
  TExMenuItem* FindItem(int id) const;
  bool Animate = true;

  // Wide enough for the widest item beside the vertical scroll bar, which takes its room from
  // the items once the groups are taller than the bar.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 signals:
  void MenuItemClick(int id);

 protected:
  virtual void ItemClicked(int id);

 private:
  int ItemsWidth() const;

  QWidget* content_;
  QVBoxLayout* layout_;
  QVector<TExGroup*> groups_;
};

// The action bar with the selected item: a click stores the item's identifier in
// ActiveItemId before it is passed on. ActiveItemId is the main window's persisted value.
class TVExBar : public TExBar {
  Q_OBJECT
 public:
  explicit TVExBar(QWidget* parent = nullptr);
  int ActiveItemId() const noexcept { return activeItemId_; }
  void SetActiveItemId(int id);

 protected:
  void ItemClicked(int id) override;

 private:
  int activeItemId_ = -1;
};

}  // namespace brenvik
