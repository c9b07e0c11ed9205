// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/MasterListFrame.h"

#include <QPushButton>

#include "ui/QtText.h"
#include "ui/widgets/InputListView.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// Reshapes the utility template. Same As Input is unticked and hidden, so the output always has
// its own name. The options group is hidden, because each page adds its own controls through
// SetPageArea.
TMasterListFrame::TMasterListFrame(QWidget* parent) : TUtilityFrameTemplate(parent) {
  auto& ui = *utilityUi_;
  ui.chkSameAsInput->setChecked(false);
  ui.chkSameAsInput->hide();
  ui.grpOptions->hide();
  // The extra list commands go below the template's buttons, before the stretch.
  const auto addButton = [&](const char* name, const QString& text) {
    // Inserting at count() - 1 puts the button just before the final stretch item, so the buttons
    // keep their order. Example: with five buttons and the stretch, count() is 6, so the button
    // goes in at index 5.
    auto* button = new QPushButton(text, ui.grpInput);
    button->setObjectName(QString::fromLatin1(name));
    ui.layInputButtons->insertWidget(ui.layInputButtons->count() - 1, button);
    return button;
  };
  // The lambdas hold this reference to the template's list view, which lives as long as the page.
  TListView& list = *ui.lvInputFiles;
  connect(addButton("btnSelectAll", tr("Select All")), &QPushButton::clicked, this,
          [this, &list] { CheckAll(list); });
  connect(addButton("btnUnselectAll", tr("Unselect All")), &QPushButton::clicked, this,
          [this, &list] { UncheckAll(list); });
  connect(addButton("btnRemoveAll", tr("&Remove All")), &QPushButton::clicked, this,
          [this, &list] { ClearList(list); });
  connect(addButton("btnViewFile", tr("View &File...")), &QPushButton::clicked, this,
          [this] { ViewSelectedFile(); });
  // Selection changes and item moves both re-evaluate the move buttons.
  connect(&list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateMoveButtons(); });
  connect(&list, &TListView::ItemMoved, this, [this] { UpdateMoveButtons(); });
  UpdateMoveButtons();
}

void TMasterListFrame::SetPageArea(QWidget* area, const QString& inputTitle, const QString& outputTitle) {
  // The page's area goes in at position 1 of the main layout.
  utilityUi_->layMain->insertWidget(1, area);
  utilityUi_->grpInput->setTitle(inputTitle);
  utilityUi_->grpOutput->setTitle(outputTitle);
}

void TMasterListFrame::SetMasterBox(QLineEdit* edit, QLabel* sizeLabel, QAbstractButton* browse) {
  Properties.MasterFile.Edit = edit;
  Properties.MasterFile.SizeLabel = sizeLabel;
  WireNameBox(Properties.MasterFile, browse);
  connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
}

TFileName TMasterListFrame::MasterFileName() const {
  return PathOf(GetMasterFileName());
}

// index stays -1 unless exactly one item is selected. Up needs index > 0; Down needs index <
// Count() - 1. Example: with 3 items, selecting the middle one (index 1) enables both; selecting
// the last (index 2) enables only Up.
void TMasterListFrame::UpdateMoveButtons() {
  const TListView& list = *utilityUi_->lvInputFiles;
  const auto selected = list.selectedItems();
  const int index = selected.size() == 1 ? list.indexOfTopLevelItem(selected.front()) : -1;
  utilityUi_->btnMoveUp->setEnabled(index > 0);
  utilityUi_->btnMoveDown->setEnabled(index >= 0 && index < list.Count() - 1);
}

void TMasterListFrame::ViewSelectedFile() {
  const TListView& list = *utilityUi_->lvInputFiles;
  // Uses the current item rather than the selection, and views its first column after pattern
  // expansion. Nothing happens when there is no current item.
  if (QTreeWidgetItem* item = list.currentItem()) ViewFile(ExpandNamePattern(item->text(0)));
}

}  // namespace brenvik
