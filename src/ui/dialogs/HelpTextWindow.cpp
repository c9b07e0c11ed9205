// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/HelpTextWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace brenvik {

// Qt::Window makes the dialog a separate top-level window. Plain-text format shows any markup in
// `text` literally, and mouse selection lets the user copy it.
THelpTextWindow::THelpTextWindow(QWidget* parent, const QString& title, const QString& text,
                                 const QString& textName)
    : QDialog(parent) {
  setWindowTitle(title);
  setWindowFlag(Qt::Window);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(this);
  label->setObjectName(textName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setText(text);
  layout->addWidget(label);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it emits rejected, which is wired to close.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
}

}  // namespace brenvik
