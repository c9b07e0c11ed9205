// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace brenvik {

// A small window that shows a fixed help text (selectable, plain) with a Close button.
class THelpTextWindow : public QDialog {
  Q_OBJECT
 public:
  // `textName` is the object name of the label holding `text`.
  THelpTextWindow(QWidget* parent, const QString& title, const QString& text, const QString& textName);
};

}  // namespace brenvik
