// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>
#include <string>

namespace brenvik::test {

// A text fits when its widget is at least as wide as the text needs.
inline void ExpectTextsFit(QWidget& root, const std::string& where) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    QString text;
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->wordWrap() || label->text().isEmpty() || label->pixmap().isNull() == false) continue;
      text = label->text();
      needed = label->fontMetrics().horizontalAdvance(text.remove('&')) + 2 * label->margin() +
               2 * label->indent() * 0;
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      text = button->text();
      needed = button->sizeHint().width();
    } else {
      continue;
    }
    EXPECT_GE(widget->width(), needed) << where << ": \"" << text.toStdString() << "\" ("
                                       << widget->objectName().toStdString() << ") is clipped";
  }
}

// Every caption of the action bar `bar` ends inside its viewport also when the vertical scroll
// bar shows (the bar scrolls only vertically, so a wider caption is cut off at its edge).
inline void ExpectActionCaptionsFit(QScrollArea& bar, const std::string& where) {
  QScrollBar& scroll = *bar.verticalScrollBar();
  const int room = bar.viewport()->width() - (scroll.isVisible() ? 0 : scroll.sizeHint().width());
  for (auto* item : bar.findChildren<QToolButton*>()) {
    if (!item->isVisible()) continue;
    const int right = item->mapTo(bar.viewport(), QPoint(0, 0)).x() + item->sizeHint().width();
    EXPECT_LE(right, room) << where << ": " << item->text().toStdString() << " is cut off";
  }
}

}  // namespace brenvik::test
