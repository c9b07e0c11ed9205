// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmCleanOptions.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pages/CleanOptionsFrame.h"

namespace brenvik {

// The dialog edits its own frame, so the page's frame stays as it was until OK.
TFrmCleanOptions::TFrmCleanOptions(TCleanOptionsFrame& pageOptions, QWidget* parent)
    : QDialog(parent), pageOptions_(pageOptions), options_(new TCleanOptionsFrame(this)) {
  setObjectName(QStringLiteral("FrmCleanOptions"));
  setWindowTitle(tr("Clean Options"));
  options_->setObjectName(QStringLiteral("CleanOptionsFrame"));
  options_->CopyFrom(pageOptions_);
  // The copy also gets the page's clean mode, not only its options.
  options_->SetCleanMode(pageOptions_.CleanMode());
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
  buttons->addButton(tr("Cnacel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  // OK copies the edited options back before accepting. Cancel and Escape go to reject and copy
  // nothing.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    pageOptions_.CopyFrom(*options_);
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(options_);
  layout->addWidget(buttons);
}

}  // namespace brenvik
