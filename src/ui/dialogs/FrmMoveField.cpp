// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmMoveField.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brenvik {

// Builds the Move field dialog and reads its answer. Two radio buttons choose between a target
// position from the combo box and removal. The combo box can be used only while Move from is
// ticked. Target turns the choice into a 1-based position, or 0 for removal.
TFrmMoveField::TFrmMoveField(int fromField, int positions, int current, QWidget* parent)
    : QDialog(parent),
      rbMoveFrom_(new QRadioButton(tr("Move from"), this)),
      txtFrom_(new QLineEdit(QString::number(fromField), this)),
      cbTo_(new QComboBox(this)),
      rbRemove_(new QRadioButton(tr("Remove"), this)) {
  setObjectName(QStringLiteral("FrmMoveField"));
  setWindowTitle(tr("Move field"));
  rbMoveFrom_->setObjectName(QStringLiteral("rbMoveFrom"));
  txtFrom_->setObjectName(QStringLiteral("txtFrom"));
  txtFrom_->setReadOnly(true);
  cbTo_->setObjectName(QStringLiteral("cbTo"));
  rbRemove_->setObjectName(QStringLiteral("rbRemove"));
  // Item i (counting from 0) holds position i+1, which Target relies on when it adds 1 to the
  // current index.
  for (int position = 1; position <= positions; ++position) cbTo_->addItem(QString::number(position));
  // A current of 0 or less means the row is removed, and the last item is then preselected: with 5
  // positions that is index 4. With 0 positions the combo stays empty, and index -1 selects
  // nothing.
  const bool removed = current <= 0;
  cbTo_->setCurrentIndex(removed ? positions - 1 : current - 1);
  (removed ? rbRemove_ : rbMoveFrom_)->setChecked(true);

  auto* grid = new QGridLayout;
  grid->addWidget(rbMoveFrom_, 0, 0);
  grid->addWidget(txtFrom_, 0, 1);
  grid->addWidget(new QLabel(tr("to"), this), 0, 2);
  grid->addWidget(cbTo_, 0, 3);
  grid->addWidget(rbRemove_, 1, 0);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  connect(rbMoveFrom_, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  // Called once so the combo's enabled state matches the button checked above, because setChecked
  // ran before the toggled connection existed.
  UpdateEnabling();
}

int TFrmMoveField::Target() const {
  return rbRemove_->isChecked() ? 0 : cbTo_->currentIndex() + 1;
}

void TFrmMoveField::UpdateEnabling() {
  cbTo_->setEnabled(rbMoveFrom_->isChecked());
}

}  // namespace brenvik
