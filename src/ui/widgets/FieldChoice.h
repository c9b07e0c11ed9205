// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace brenvik {

// The field-number choices of a record: 1 to `count`; the item index is the 0-based field.
inline void FillFieldNumbers(QComboBox& combo, int count = 40) {
  combo.clear();
  for (int number = 1; number <= count; ++number) combo.addItem(QString::number(number));
  combo.setCurrentIndex(0);
}

// The delimiter a TAB / COMMA / "Character:" choice stands for: byte 9, 44, or the first
// character of the box (0, nothing between the parts, when the box is empty).
inline char ChosenDelimiter(const QAbstractButton& tab, const QAbstractButton& comma,
                            const QLineEdit& character) {
  if (tab.isChecked()) return '\t';
  if (comma.isChecked()) return ',';
  const QByteArray text = character.text().toLatin1();
  return text.isEmpty() ? '\0' : text.at(0);
}

}  // namespace brenvik
