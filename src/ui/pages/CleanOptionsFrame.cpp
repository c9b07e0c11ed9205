// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/CleanOptionsFrame.h"

#include <QHeaderView>
#include <QMenu>
#include <algorithm>
#include <numeric>

#include "cleaning/RecordOptions.h"
#include "lang/LangTexts.h"
#include "settings/ControlState.h"
#include "settings/StringStore.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmMoveField.h"
#include "ui/widgets/InputListView.h"
#include "ui/widgets/ReorderList.h"
#include "ui_CleanOptionsFrame.h"

namespace brenvik {

using namespace qtext;

namespace {

// Column of the reorder list that holds the "To" text; column 0 holds the field's own number.
constexpr int kToColumn = 1;

// A "To" text: its position, or 0 for "Remove" (the translated word, the literal one or any
// other text that is not a number).
int PositionOf(const QString& text) {
  // Anything outside 1..kMaxRecordFields counts as "Remove". For example, " 3 " gives 3, while
  // "0", a number above kMaxRecordFields or the word "Remove" all give 0.
  bool ok = false;
  const int position = text.trimmed().toInt(&ok);
  return ok && position >= 1 && position <= kMaxRecordFields ? position : 0;
}

}  // namespace

// The reorder list is read-only. Rows change only through the context menu and double-click, which
// both go through EditReorderRow, so every change passes the position rules.
TCleanOptionsFrame::TCleanOptionsFrame(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CleanOptionsFrame>()) {
  ui_->setupUi(this);
  TListView& list = *ui_->lvReorder;
  list.SetShowCheckBoxes(false);
  list.SetHasImages(false);
  list.SetReadOnly(true);
  list.SetReportView(true);
  list.setDragDropMode(QAbstractItemView::NoDragDrop);
  list.setRootIsDecorated(false);
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  list.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Each row starts as field N going to position N, so the list begins as the identity order.
  for (int field = 1; field <= kMaxRecordFields; ++field)
    list.AppendItem(QString::number(field), {QString::number(field)});
  connect(&list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowReorderMenu(at); });
  connect(&list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { EditReorderRow(ui_->lvReorder->indexOfTopLevelItem(item)); });
  // The handlers are connected before the first UpdateEnabling, so the enabled states follow every
  // toggle from then on.
  WireInterplay();
  UpdateEnabling();
}

TCleanOptionsFrame::~TCleanOptionsFrame() = default;

// CopyFrom copies exactly the controls named here, looked up by their object names. A control left
// off this list is not carried over between the page and the dialog.
std::vector<TPersistedControl> TCleanOptionsFrame::Controls() {
  return {{"chkMultiColumnSupport", TControlKind::CheckBox},
          {"chkBreakLine", TControlKind::CheckBox},
          {"txtBreakLine", TControlKind::Edit},
          {"pgRecordOptions", TControlKind::PageControl},
          {"chkReplaceByTab", TControlKind::CheckBox},
          {"chkReplaceByComma", TControlKind::CheckBox},
          {"chkRemoveQuotes", TControlKind::CheckBox},
          {"chkTrimFields", TControlKind::CheckBox},
          {"chkRemoveEmptyFields", TControlKind::CheckBox},
          {"chkDelimiters", TControlKind::CheckBox},
          {"txtDelimiters", TControlKind::Edit},
          {"chkOutputColumns", TControlKind::CheckBox},
          {"txtOutputColumns", TControlKind::Edit},
          {"chkEmailsInFront", TControlKind::CheckBox},
          {"chkFormatDates", TControlKind::CheckBox},
          {"txtDateFields", TControlKind::Edit},
          {"chkCapitalize", TControlKind::CheckBox},
          {"txtCapitalizeFields", TControlKind::Edit},
          {"chkUpperCase", TControlKind::CheckBox},
          {"txtUpperCaseFields", TControlKind::Edit},
          {"chkLowerCase", TControlKind::CheckBox},
          {"txtLowerCaseFields", TControlKind::Edit},
          {"chkReorderFields", TControlKind::CheckBox},
          {"lvReorder", TControlKind::ListView}};
}

void TCleanOptionsFrame::WireInterplay() {
  auto& ui = *ui_;
  // Wraps a toggle handler. Its effects on other boxes are skipped while interplay is suspended,
  // but UpdateEnabling still runs on every toggle, so the enabled states match loaded values too.
  const auto guarded = [this](auto body) {
    return [this, body](bool checked) {
      if (!interplaySuspended_) body(checked);
      UpdateEnabling();
    };
  };
  // "Emails in front" and "Reorder fields" exclude each other: ticking one unticks the other.
  connect(ui.chkEmailsInFront, &QCheckBox::toggled, this, guarded([this](bool on) {
            if (on) ui_->chkReorderFields->setChecked(false);
          }));
  connect(ui.chkReorderFields, &QCheckBox::toggled, this, guarded([this](bool on) {
            if (on) ui_->chkEmailsInFront->setChecked(false);
          }));
  // Tab and comma replacement exclude each other. When neither is left ticked, custom delimiters
  // are unticked too. For example, ticking Comma while Tab is on unticks Tab; Tab's handler then
  // sees Comma ticked, so the delimiters stay.
  const auto replacementToggled = [this](QCheckBox* other) {
    return [this, other](bool on) {
      if (on) other->setChecked(false);
      // Extra delimiters only make sense when they are replaced by something.
      if (!ui_->chkReplaceByTab->isChecked() && !ui_->chkReplaceByComma->isChecked())
        ui_->chkDelimiters->setChecked(false);
    };
  };
  connect(ui.chkReplaceByTab, &QCheckBox::toggled, this, guarded(replacementToggled(ui.chkReplaceByComma)));
  connect(ui.chkReplaceByComma, &QCheckBox::toggled, this, guarded(replacementToggled(ui.chkReplaceByTab)));
  // The reverse rule: ticking custom delimiters with no replacement chosen picks Tab.
  connect(ui.chkDelimiters, &QCheckBox::toggled, this, guarded([this](bool on) {
            if (on && !ui_->chkReplaceByTab->isChecked() && !ui_->chkReplaceByComma->isChecked())
              ui_->chkReplaceByTab->setChecked(true);
          }));
  // These boxes only gate their own edit, so they skip the guard and only refresh the enabling.
  for (QCheckBox* box : {ui.chkOutputColumns, ui.chkFormatDates, ui.chkCapitalize, ui.chkUpperCase,
                         ui.chkLowerCase, ui.chkBreakLine})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  // The page is told as well, since multi-column support changes more than this frame.
  connect(ui.chkMultiColumnSupport, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    emit MultiColumnToggled();
  });
}

void TCleanOptionsFrame::SetCleanMode(bool clean) {
  clean_ = clean;
  UpdateEnabling();
}

bool TCleanOptionsFrame::MultiColumn() const {
  return ui_->chkMultiColumnSupport->isChecked();
}

void TCleanOptionsFrame::SetMultiColumn(bool multiColumn) {
  ui_->chkMultiColumnSupport->setChecked(multiColumn);
}

// For example, in clean mode with multi-column unticked, "Break line after:" stays usable but the
// whole tab area is disabled.
void TCleanOptionsFrame::UpdateEnabling() {
  auto& ui = *ui_;
  ui.chkMultiColumnSupport->setEnabled(clean_);
  ui.chkBreakLine->setEnabled(clean_);
  ui.txtBreakLine->setEnabled(clean_ && ui.chkBreakLine->isChecked());
  const bool records = clean_ && ui.chkMultiColumnSupport->isChecked();
  ui.pgRecordOptions->setEnabled(records);
  // Each edit or list is enabled only when record options are enabled and its own box is ticked.
  const std::pair<QCheckBox*, QWidget*> pairs[] = {
      {ui.chkDelimiters, ui.txtDelimiters},     {ui.chkOutputColumns, ui.txtOutputColumns},
      {ui.chkFormatDates, ui.txtDateFields},    {ui.chkCapitalize, ui.txtCapitalizeFields},
      {ui.chkUpperCase, ui.txtUpperCaseFields}, {ui.chkLowerCase, ui.txtLowerCaseFields},
      {ui.chkReorderFields, ui.lvReorder}};
  for (const auto& [box, control] : pairs) control->setEnabled(records && box->isChecked());
}

// Interplay is suspended so unticking every box causes no cross-effects. The earlier suspension
// state is restored rather than cleared, so a caller that suspended keeps it.
void TCleanOptionsFrame::SetDefaults() {
  auto& ui = *ui_;
  const bool suspended = interplaySuspended_;
  interplaySuspended_ = true;
  // findChildren reaches every check box of the frame, "Multi Column Support" included.
  for (QCheckBox* box : findChildren<QCheckBox*>()) box->setChecked(false);
  // ReadOptions uses at most the first two characters of this text.
  ui.txtBreakLine->setText(QStringLiteral("),"));
  ui.txtDelimiters->setText(QStringLiteral(",;:"));
  ui.txtOutputColumns->setText(QStringLiteral("2"));
  for (QLineEdit* edit :
       {ui.txtDateFields, ui.txtCapitalizeFields, ui.txtUpperCaseFields, ui.txtLowerCaseFields})
    edit->clear();
  ui.pgRecordOptions->setCurrentIndex(0);
  // Positions 1..kMaxRecordFields: every field kept in its own place.
  std::vector<int> identity(kMaxRecordFields);
  std::iota(identity.begin(), identity.end(), 1);
  SetReorderPositions(identity);
  interplaySuspended_ = suspended;
  UpdateEnabling();
}

// Writes the source's listed controls as a "CleanOptions" section, then reads that section back
// into this frame's controls of the same names.
void TCleanOptionsFrame::CopyFrom(TCleanOptionsFrame& source) {
  // The same state format the settings use, so every listed control is copied by its name.
  TQtStateControls from(source, Controls());
  TQtStateControls to(*this, Controls());
  TLines lines;
  TStringStore::WriteSection(from.Set(), lines, "CleanOptions", from.Set().Controls());
  // Suspended so that restoring the boxes one by one cannot untick boxes the source had ticked.
  const bool suspended = interplaySuspended_;
  interplaySuspended_ = true;
  TStringStore::ReadSection(to.Set(), lines, "CleanOptions");
  interplaySuspended_ = suspended;
  UpdateEnabling();
}

// One entry per row, up to kMaxRecordFields. A removed row gives 0.
std::vector<int> TCleanOptionsFrame::ReorderPositions() const {
  const TListView& list = *ui_->lvReorder;
  std::vector<int> positions;
  for (int row = 0; row < std::min(list.Count(), kMaxRecordFields); ++row)
    positions.push_back(PositionOf(list.Item(row)->text(kToColumn)));
  return positions;
}

// Writes only as many rows as both the list and `positions` have; extra entries are ignored. A 0
// shows the translated "Remove".
void TCleanOptionsFrame::SetReorderPositions(const std::vector<int>& positions) {
  TListView& list = *ui_->lvReorder;
  for (int row = 0; row < std::min(list.Count(), static_cast<int>(positions.size())); ++row) {
    const int position = positions[static_cast<size_t>(row)];
    list.Item(row)->setText(kToColumn, position > 0 ? QString::number(position) : T(cRemove));
  }
}

// Appends missing rows and renumbers column 0 as 1..kMaxRecordFields before the "To" values are
// repaired.
void TCleanOptionsFrame::NormalizeReorderList() {
  TListView& list = *ui_->lvReorder;
  while (list.Count() < kMaxRecordFields) list.AppendItem(QString::number(list.Count() + 1), {});
  for (int row = 0; row < kMaxRecordFields; ++row) list.Item(row)->setText(0, QString::number(row + 1));
  // Kept rows keep their relative order but are numbered 1..k without gaps or repeats.
  std::vector<int> positions = ReorderPositions();
  std::vector<int> kept;
  for (int row = 0; row < kMaxRecordFields; ++row)
    if (positions[static_cast<size_t>(row)] > 0) kept.push_back(row);
  std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
    return positions[static_cast<size_t>(a)] < positions[static_cast<size_t>(b)];
  });
  std::vector<int> repaired(kMaxRecordFields, 0);
  for (size_t i = 0; i < kept.size(); ++i) repaired[static_cast<size_t>(kept[i])] = static_cast<int>(i) + 1;
  // The list is only rewritten when the repair changed something.
  if (repaired != positions) SetReorderPositions(repaired);
}

void TCleanOptionsFrame::ReadOptions(TRecordOptions& options) const {
  const auto& ui = *ui_;
  // The field lists are parsed even when their box is unticked.
  const auto fields = [](const QLineEdit* edit) { return ParseFieldList(U(edit->text())); };
  options.ReplaceByTab = ui.chkReplaceByTab->isChecked();
  options.ReplaceByComma = ui.chkReplaceByComma->isChecked();
  options.RemoveQuotes = ui.chkRemoveQuotes->isChecked();
  options.TrimFields = ui.chkTrimFields->isChecked();
  options.RemoveEmptyFields = ui.chkRemoveEmptyFields->isChecked();
  options.CustomDelimiters = ui.chkDelimiters->isChecked() ? U(ui.txtDelimiters->text()) : std::string();
  // Text that is not a number makes toInt give 0, and negatives are clamped to 0. An unticked box
  // also gives 0.
  options.OutputColumns =
      ui.chkOutputColumns->isChecked() ? std::max(0, ui.txtOutputColumns->text().trimmed().toInt()) : 0;
  options.BreakLineAfter =
      ui.chkBreakLine->isChecked() ? U(ui.txtBreakLine->text()).substr(0, 2) : std::string();
  options.FormatDates = ui.chkFormatDates->isChecked();
  options.DateFields = fields(ui.txtDateFields);
  options.CapitalizeFirst = ui.chkCapitalize->isChecked();
  options.CapitalizeFields = fields(ui.txtCapitalizeFields);
  options.UpperCase = ui.chkUpperCase->isChecked();
  options.UpperCaseFields = fields(ui.txtUpperCaseFields);
  options.LowerCase = ui.chkLowerCase->isChecked();
  options.LowerCaseFields = fields(ui.txtLowerCaseFields);
  options.EmailsInFront = ui.chkEmailsInFront->isChecked();
  options.ReorderFields = ui.chkReorderFields->isChecked();
  // ReorderMap holds zero-based targets, with -1 for a removed field. For example, positions {2,
  // 1, 0} become {1, 0, -1}.
  options.ReorderMap.fill(-1);
  const std::vector<int> positions = ReorderPositions();
  for (size_t field = 0; field < positions.size(); ++field) options.ReorderMap[field] = positions[field] - 1;
}

TListView* TCleanOptionsFrame::ReorderList() const {
  return ui_->lvReorder;
}

// Reads the current positions, lets MoveReorderPosition rearrange them for `row` and `target`,
// then writes them all back.
void TCleanOptionsFrame::ApplyReorderPosition(int row, int target) {
  std::vector<int> positions = ReorderPositions();
  MoveReorderPosition(positions, row, target);
  SetReorderPositions(positions);
}

void TCleanOptionsFrame::EditReorderRow(int row) {
  const std::vector<int> positions = ReorderPositions();
  // Ignores a disabled list and rows outside the list, such as -1 from indexOfTopLevelItem.
  if (!ui_->lvReorder->isEnabled() || row < 0 || row >= static_cast<int>(positions.size())) return;
  const int current = positions[static_cast<size_t>(row)];
  const int kept = KeptReorderRows(positions);
  // Passes the kept-row count from KeptReorderRows, plus one when this row is currently removed
  // (current is 0).
  TFrmMoveField dialog(row + 1, current > 0 ? kept : kept + 1, current, this);
  if (dialog.exec() == QDialog::Accepted) ApplyReorderPosition(row, dialog.Target());
}

void TCleanOptionsFrame::RemoveReorderRow(int row) {
  // Target 0 is the "Remove" position.
  ApplyReorderPosition(row, 0);
}

void TCleanOptionsFrame::ShowReorderMenu(const QPoint& position) {
  TListView& list = *ui_->lvReorder;
  QTreeWidgetItem* item = list.itemAt(position);
  // No menu on a disabled list or outside any row. "Remove" is offered only for rows that are
  // still kept.
  if (!list.isEnabled() || !item) return;
  const int row = list.indexOfTopLevelItem(item);
  QMenu menu(this);
  menu.addAction(tr("Move Field"), this, [this, row] { EditReorderRow(row); });
  if (PositionOf(item->text(kToColumn)) > 0)
    menu.addAction(T(cRemove), this, [this, row] { RemoveReorderRow(row); });
  menu.exec(list.viewport()->mapToGlobal(position));
}

}  // namespace brenvik
