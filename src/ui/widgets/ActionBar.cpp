// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ActionBar.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brenvik {

// Items are checkable so that TVExBar can mark the active one. They stretch to the group's width
// and are named by id, for example "exItem7".
TExMenuItem::TExMenuItem(int id, const QIcon& icon, const QString& caption, const QString& hint,
                         QWidget* parent)
    : QToolButton(parent), id_(id) {
  setIcon(icon);
  setIconSize(QSize(32, 32));
  setText(caption);
  setToolTip(hint);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setAutoRaise(true);
  setCheckable(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setObjectName(QStringLiteral("exItem%1").arg(id));
}

TExGroup::TExGroup(const QString& caption, bool animate, QWidget* parent)
    : QWidget(parent),
      header_(new QToolButton(this)),
      body_(new QWidget(this)),
      bodyLayout_(new QVBoxLayout(body_)),
      animation_(new QVariantAnimation(this)),
      animate_(animate) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->setSpacing(0);
  header_->setText(caption);
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setArrowType(Qt::DownArrow);
  header_->setAutoRaise(true);
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);
  header_->setObjectName(QStringLiteral("exGroupHeader"));
  bodyLayout_->setContentsMargins(4, 2, 4, 2);
  bodyLayout_->setSpacing(1);
  layout->addWidget(header_);
  layout->addWidget(body_);
  // While it runs, the animation drives the body's maximum height for 150 ms.
  animation_->setDuration(150);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { body_->setMaximumHeight(value.toInt()); });
  // At the end, a collapsed body is hidden. An expanded one loses its height cap, so items added
  // later can grow it.
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    body_->setVisible(expanded_);
    if (expanded_) body_->setMaximumHeight(QWIDGETSIZE_MAX);
  });
  connect(header_, &QToolButton::clicked, this, [this] { SetExpanded(!expanded_); });
}

QString TExGroup::Caption() const {
  return header_->text();
}

TExMenuItem* TExGroup::AddItem(int id, const QIcon& icon, const QString& caption, const QString& hint) {
  auto* item = new TExMenuItem(id, icon, caption, hint, body_);
  bodyLayout_->addWidget(item);
  items_.push_back(item);
  // Re-emits a click on an item as the group's signal, carrying the item's id.
  connect(item, &QToolButton::clicked, this, [this, id] { emit ItemClicked(id); });
  return item;
}

void TExGroup::SetExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  // Measured before visibility changes; this is the target height when expanding.
  const int fullHeight = body_->sizeHint().height();
  // When animation is off or the group is not shown, the final state is applied at once.
  if (!animate_ || !isVisible()) {
    body_->setVisible(expanded);
    body_->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
    return;
  }
  // The body stays visible during a collapse too; the finished handler hides it. Stopping first
  // and starting from the current height lets a collapse that interrupts an expansion continue
  // from where it is.
  body_->setVisible(true);
  animation_->stop();
  animation_->setStartValue(expanded ? 0 : body_->height());
  animation_->setEndValue(expanded ? fullHeight : 0);
  animation_->start();
}

// The content is a vertical column ending in a stretch. Groups are inserted before the stretch, so
// they stack at the top.
TExBar::TExBar(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), layout_(new QVBoxLayout(content_)) {
  layout_->setContentsMargins(4, 4, 4, 4);
  layout_->setSpacing(2);
  layout_->addStretch(1);
  setWidget(content_);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Looks up the group by caption. A new caption creates the group at the end, and `Animate` is read
// only at that moment.
TExGroup* TExBar::GroupFor(const QString& caption) {
  for (auto* group : groups_)
    if (group->Caption() == caption) return group;
  auto* group = new TExGroup(caption, Animate, content_);
  // Index count()-1 is the trailing stretch, so the new group goes just above it.
  layout_->insertWidget(layout_->count() - 1, group);
  groups_.push_back(group);
  // Routed through the virtual ItemClicked, so that TVExBar can mark the active item before the
  // signal goes out.
  connect(group, &TExGroup::ItemClicked, this, [this](int id) { ItemClicked(id); });
  return group;
}

// Linear search; the first match wins, and the result is null when no item has `id`.
TExMenuItem* TExBar::FindItem(int id) const {
  for (auto* group : groups_)
    for (auto* item : group->Items())
      if (item->Id() == id) return item;
  return nullptr;
}

void TExBar::ItemClicked(int id) {
  emit MenuItemClick(id);
}

int TExBar::ItemsWidth() const {
  // Adds the scroll bar's width and both frame edges to the content's minimum width. The items
  // then fit even while the vertical bar shows, and horizontal scrolling is always off.
  return content_->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize TExBar::minimumSizeHint() const {
  return {ItemsWidth(), QScrollArea::minimumSizeHint().height()};
}

QSize TExBar::sizeHint() const {
  return {ItemsWidth(), QScrollArea::sizeHint().height()};
}

TVExBar::TVExBar(QWidget* parent) : TExBar(parent) {
  setObjectName(QStringLiteral("ebActions"));
}

// Checks exactly the items with `id`; an id that matches none unchecks them all.
void TVExBar::SetActiveItemId(int id) {
  activeItemId_ = id;
  for (auto* group : Groups())
    for (auto* item : group->Items()) item->setChecked(item->Id() == id);
}

// Marks the item first, so listeners of the signal already see it checked.
void TVExBar::ItemClicked(int id) {
  SetActiveItemId(id);
  TExBar::ItemClicked(id);
}

}  // namespace brenvik
