// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmFileList.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lang/Quantities.h"
#include "ui/QtText.h"

namespace brenvik {

using namespace qtext;

// Builds a closable window that lists the given files with their sizes in a two-column tree.
// Double-clicking a row emits ViewRequested with that row's file name, for the owner to open.
// Sizes are read once, here, so a file that changes later still shows its old size.
TFrmFileList::TFrmFileList(QWidget* parent, const QString& title, const std::vector<TFileName>& files)
    : QDialog(parent), list_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("FrmFileList"));
  setWindowTitle(title);
  list_->setObjectName(QStringLiteral("lvFiles"));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({T(cFile), tr("Size")});
  for (const TFileName& name : files) {
    uint64_t size = 0;
    try {
      // A missing file, or one whose size cannot be read, still gets a row, with size 0.
      size = FileExists(name) ? FileSize(name) : 0;
    } catch (const std::exception&) {
      // A file removed since the run simply shows no size.
    }
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, Q(name.string()));
    item->setText(1, Q(FormatSize(size)));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The name column takes the spare width, and the size column fits its widest text.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { emit ViewRequested(item->text(0)); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName(QStringLiteral("btnClose"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(640, 400);
}

}  // namespace brenvik
