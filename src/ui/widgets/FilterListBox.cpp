// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/FilterListBox.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/io/FileOps.h"
#include "engine/io/NamePattern.h"
#include "engine/io/OutFile.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {

using namespace qtext;

namespace {
// The file-type choices shared by the Load and Save dialogs.
const QString kListFilter = QStringLiteral("Text Files (*.txt);;Voskel Filter Files (*.flt);;All Files (*)");
// Both dialogs open in the program's directory.
QString StartFolder() {
  return Q(ProgramDir().string());
}
}  // namespace

TFilterListBox::TFilterListBox(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      add_(new QPushButton(tr("&Add"), this)),
      list_(new TListView(this)) {
  edit_->setObjectName(QStringLiteral("txtAddFilter"));
  add_->setObjectName(QStringLiteral("btnAddFilter"));
  list_->setObjectName(QStringLiteral("lvFilters"));
  list_->setColumnCount(1);
  list_->SetHasImages(false);
  list_->SetReportView(false);
  auto* load = new QPushButton(tr("&Load..."), this);
  load->setObjectName(QStringLiteral("btnLoadFilters"));
  auto* save = new QPushButton(tr("&Save..."), this);
  save->setObjectName(QStringLiteral("btnSaveFilters"));
  auto* removeAll = new QPushButton(tr("Remove All"), this);
  removeAll->setObjectName(QStringLiteral("btnRemoveAllFilters"));

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_, 0, 0);
  layout->addWidget(add_, 0, 1);
  layout->addWidget(list_, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(load);
  buttons->addWidget(save);
  buttons->addWidget(removeAll);
  buttons->addStretch();
  layout->addLayout(buttons, 1, 1);

  // Keeps the Add button disabled while the edit is empty.
  connect(edit_, &QLineEdit::textChanged, this, [this] { UpdateAddEnabled(); });
  connect(edit_, &QLineEdit::returnPressed, add_, &QPushButton::click);
  connect(add_, &QPushButton::clicked, this, [this] {
    // The edit is cleared only when the entry is accepted, so a refused duplicate stays there for
    // correction.
    if (AddEntry(edit_->text())) edit_->clear();
  });
  connect(load, &QPushButton::clicked, this, [this] {
    // An empty name means the dialog was cancelled; the list is left as it is.
    const QString name = Prompter().OpenFileName(this, tr("Load"), StartFolder(), kListFilter);
    if (!name.isEmpty()) LoadFrom(name);
  });
  connect(save, &QPushButton::clicked, this, [this] {
    const QString name =
        Prompter().SaveFileName(this, tr("Save"), StartFolder(), kListFilter, QStringLiteral("txt"));
    if (!name.isEmpty()) SaveTo(name);
  });
  connect(removeAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
  // An in-place edit or a tick change on an item is also reported as Changed.
  connect(list_, &QTreeWidget::itemChanged, this, [this] { emit Changed(); });
  UpdateAddEnabled();
}

// `ignoreCase` only affects the comparison used by LoadFrom; Contains, AddEntry and AddMissing
// always compare exactly.
void TFilterListBox::SetEntryKind(const QString& kind, const QString& addTitle, bool ignoreCase) {
  kind_ = kind;
  addTitle_ = addTitle;
  loadCase_ = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

void TFilterListBox::UpdateAddEnabled() {
  add_->setEnabled(!edit_->text().isEmpty());
}

// A linear scan comparing captions case-sensitively.
bool TFilterListBox::Contains(const QString& entry) const {
  for (int i = 0; i < list_->Count(); ++i)
    if (list_->Caption(i) == entry) return true;
  return false;
}

bool TFilterListBox::AddEntry(const QString& entry) {
  if (entry.isEmpty()) return false;
  if (Contains(entry)) {
    // The box shows the entry, a blank line, then the kind (or the default filter text) and
    // "already exists". The title falls back to the default "Add Filter" text when none was set.
    Prompter().Message(this, IPrompter::TKind::Error, addTitle_.isEmpty() ? T(cAddFilter) : addTitle_,
                       entry + QStringLiteral("\r\n\r\n") + (kind_.isEmpty() ? T(cFilter) : kind_) + ' ' +
                           T(cAlreadyExists) + '.');
    return false;
  }
  list_->AppendItem(entry);
  emit Changed();
  return true;
}

// Changed is emitted once, and only when at least one entry was added.
void TFilterListBox::AddMissing(const QStringList& entries) {
  bool added = false;
  for (const QString& entry : entries) {
    if (entry.isEmpty() || Contains(entry)) continue;
    list_->AppendItem(entry);
    added = true;
  }
  if (added) emit Changed();
}

// If the file cannot be read, the list is left untouched and false is returned after the error
// box.
bool TFilterListBox::LoadFrom(const QString& fileName) {
  std::vector<std::string> loaded;
  try {
    loaded = LoadListFile(U(fileName));
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, tr("Load"), Q(ExceptionText(error)));
    return false;
  }
  struct TEntry {
    QString Text;
    bool Checked;
  };
  std::vector<TEntry> entries;
  // Present entries go in first, with their ticks, followed by the non-empty loaded lines, ticked.
  // Because of this order, the stable sort keeps a present entry ahead of an equal loaded one.
  for (int i = 0; i < list_->Count(); ++i) entries.push_back({list_->Caption(i), list_->IsChecked(i)});
  for (const auto& text : loaded)
    if (!text.empty()) entries.push_back({Q(text), true});
  // Stable: of equal entries the present one comes first and stays.
  std::stable_sort(entries.begin(), entries.end(), [this](const TEntry& a, const TEntry& b) {
    return QString::compare(a.Text, b.Text, loadCase_) < 0;
  });
  // Signals are blocked while the list is rebuilt so that itemChanged does not fire once per item;
  // a single Changed follows the rebuild.
  const bool blocked = list_->blockSignals(true);
  list_->clear();
  const TEntry* last = nullptr;
  for (const auto& entry : entries) {
    // After sorting, entries equal under loadCase_ are adjacent, and only the first of each run is
    // kept. For example, a present unticked "Foo" and a loaded "foo" under case-insensitive
    // comparison leave just "Foo", still unticked.
    if (last && QString::compare(last->Text, entry.Text, loadCase_) == 0) continue;
    list_->AppendItem(entry.Text);
    list_->SetChecked(list_->Count() - 1, entry.Checked);
    last = &entry;
  }
  list_->blockSignals(blocked);
  emit Changed();
  return true;
}

// Every caption is written, ticked or not. An exception from opening, writing or closing shows the
// error box and returns false.
bool TFilterListBox::SaveTo(const QString& fileName) {
  try {
    TOutFile out;
    out.Open(PathOf(fileName));
    for (int i = 0; i < list_->Count(); ++i) out.WriteLine(U(list_->Caption(i)));
    out.Close();
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, tr("Save"), Q(ExceptionText(error)));
    return false;
  }
  return true;
}

// clear() raises no itemChanged, so Changed is emitted here explicitly.
void TFilterListBox::RemoveAll() {
  list_->clear();
  emit Changed();
}

std::vector<std::string> TFilterListBox::CheckedEntries() const {
  std::vector<std::string> entries;
  // TakingPart gives the ticked items, or every item when the list shows no check boxes.
  for (int index : list_->TakingPart()) entries.push_back(U(list_->Caption(index)));
  return entries;
}

}  // namespace brenvik
