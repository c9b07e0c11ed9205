// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace brenvik {

// "Move field": gives one row of the reorder list a new output position or removes it.
// "Move from" shows the row's input field number, "to" offers the positions 1..`positions`;
// Escape cancels.
class TFrmMoveField : public QDialog {
  Q_OBJECT
 public:
  // `current` is the row's position, 0 when the row is removed ("Remove" is then chosen and the
  // last position preselected).
  TFrmMoveField(int fromField, int positions, int current, QWidget* parent = nullptr);

  // The chosen position, 0 for "Remove".
  int Target() const;

 private:
  void UpdateEnabling();

  QRadioButton* rbMoveFrom_;
  QLineEdit* txtFrom_;
  QComboBox* cbTo_;
  QRadioButton* rbRemove_;
};

}  // namespace brenvik
