// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/DataAppendFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/widgets/FieldChoice.h"
#include "ui_DataAppendFrame.h"

namespace brenvik {

using namespace qtext;

// Caption, group and description are lambdas, so their texts are looked up each time they are read
// rather than once here; Create builds a new page owned by the given widget.
TFrameClass TDataAppendFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Append Data";
  frameClass.Caption = [] { return T(cAppendData); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_DATA_APPEND";
  frameClass.Description = [] { return T(cAppendDataTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TDataAppendFrame(owner); };
  return frameClass;
}

// setupUi must run first, since everything after it uses the generated widgets. The four field
// boxes get kMaxFields numbered entries each; the range-to box starts one entry after the
// range-from box, so a fresh page uses two different columns.
TDataAppendFrame::TDataAppendFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::DataAppendFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("DataAppendFrame"));
  for (QComboBox* combo :
       {ui_->cmbInputField, ui_->cmbAppendField, ui_->cmbRangeFromField, ui_->cmbRangeToField})
    FillFieldNumbers(*combo, kMaxFields);
  ui_->cmbRangeToField->setCurrentIndex(1);
  // Item order must match TCriterion, since the index is compared with crMatchesIPRange and turns
  // into the join mode.
  ui_->cmbCriterion->addItems({tr("matches text"), tr("matches IP range")});
  // Properties ties each name edit and size label to the template's input, second input, output
  // and misc slots; the misc slot holds the file for lines that don't match.
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.InputFile2.Edit = ui_->txtAppendFileName;
  Properties.InputFile2.SizeLabel = ui_->lblAppendFileSize;
  Properties.InputFile2.DialogTitle = tr("Open Append List File");
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  Properties.MiscFile.Edit = ui_->txtNotMatchedFileName;
  Properties.MiscFile.SizeLabel = ui_->lblNotMatchedFileSize;
  Properties.MiscFile.DialogTitle = tr("Save Lines That Don't Match To File");
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.InputFile2, ui_->btnAppendFile);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  WireNameBox(Properties.MiscFile, ui_->btnNotMatchedFile);
  // One radio of each group is enough: toggled fires both when it becomes checked and when a
  // sibling takes over.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui_->rbInputTheseFields),
                                  static_cast<QAbstractButton*>(ui_->rbAppendTheseFields),
                                  static_cast<QAbstractButton*>(ui_->rbCharDelimiter)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
  connect(ui_->cmbCriterion, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  for (QLineEdit* edit : {ui_->txtInputFields, ui_->txtAppendFields})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // Routes the template's start check to this page's rule before UpdateControls first calls
  // CheckStartEnabled.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  UpdateControls();
}

TDataAppendFrame::~TDataAppendFrame() = default;

QString TDataAppendFrame::GetCaption() const {
  return T(cAppendData);
}
QString TDataAppendFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TDataAppendFrame::GetDescription() const {
  return T(cAppendDataTooltip);
}

void TDataAppendFrame::UpdateControls() {
  ui_->txtInputFields->setEnabled(ui_->rbInputTheseFields->isChecked());
  ui_->txtAppendFields->setEnabled(ui_->rbAppendTheseFields->isChecked());
  ui_->txtDelimiter->setEnabled(ui_->rbCharDelimiter->isChecked());
  // The criterion stack shows page 1 only for the IP range criterion and page 0 for any other
  // index.
  ui_->stkCriterion->setCurrentIndex(ui_->cmbCriterion->currentIndex() == crMatchesIPRange ? 1 : 0);
  CheckStartEnabled();
}

// Input, append and output names must be non-blank after trimming, and a field list is required
// only on a side set to "these fields"; the not-matched file is never required.
void TDataAppendFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(ui_->txtAppendFileName) &&
                  filled(ui_->txtOutputFileName) &&
                  (!ui_->rbInputTheseFields->isChecked() || filled(ui_->txtInputFields)) &&
                  (!ui_->rbAppendTheseFields->isChecked() || filled(ui_->txtAppendFields)));
}

// Each entry pairs a control's object name with how its value is stored; the not-matched file name
// is stored even while its box is unticked.
std::vector<TPersistedControl> TDataAppendFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},
          {"chkSortInputFile", TControlKind::CheckBox},
          {"chkSkipInputHeader", TControlKind::CheckBox},
          {"rbInputAllFields", TControlKind::RadioButton},
          {"rbInputTheseFields", TControlKind::RadioButton},
          {"txtInputFields", TControlKind::Edit},
          {"txtAppendFileName", TControlKind::Edit},
          {"chkSortAppendFile", TControlKind::CheckBox},
          {"chkSkipAppendHeader", TControlKind::CheckBox},
          {"rbAppendAllFields", TControlKind::RadioButton},
          {"rbAppendTheseFields", TControlKind::RadioButton},
          {"txtAppendFields", TControlKind::Edit},
          {"txtOutputFileName", TControlKind::Edit},
          {"rbTabDelimiter", TControlKind::RadioButton},
          {"rbCommaDelimiter", TControlKind::RadioButton},
          {"rbCharDelimiter", TControlKind::RadioButton},
          {"txtDelimiter", TControlKind::Edit},
          {"cmbInputField", TControlKind::ComboBox},
          {"cmbCriterion", TControlKind::ComboBox},
          {"cmbAppendField", TControlKind::ComboBox},
          {"cmbRangeFromField", TControlKind::ComboBox},
          {"cmbRangeToField", TControlKind::ComboBox},
          {"chkRemoveNotMatched", TControlKind::CheckBox},
          {"txtNotMatchedFileName", TControlKind::Edit}};
}

// Recomputes enabling and the criterion page from the restored values once the base class has set
// them.
void TDataAppendFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  UpdateControls();
}

bool TDataAppendFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // The base check runs first; a false result or a missing engine stops before anything is copied
  // into the engine.
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  const bool byRange = ui_->cmbCriterion->currentIndex() == crMatchesIPRange;
  engine->JoinFirstFile = PathOf(GetInputFileName());
  engine->JoinSecondFile = PathOf(GetInputFile2Name());
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->UnmatchedFile = PathOf(GetMiscFileName());
  // Join mode is the criterion index plus one: text gives 1, IP range gives 2. Key and range
  // columns are passed as the combo indexes themselves.
  engine->JoinMode = byRange ? 2 : 1;
  engine->KeyColumn1 = ui_->cmbInputField->currentIndex();
  engine->KeyColumn2 = ui_->cmbAppendField->currentIndex();
  engine->RangeFromColumn = ui_->cmbRangeFromField->currentIndex();
  engine->RangeToColumn = ui_->cmbRangeToField->currentIndex();
  engine->SortFirst1 = ui_->chkSortInputFile->isChecked();
  engine->SortFirst2 = ui_->chkSortAppendFile->isChecked();
  engine->SkipHeader1 = ui_->chkSkipInputHeader->isChecked();
  engine->SkipHeader2 = ui_->chkSkipAppendHeader->isChecked();
  engine->OnlyMatched = ui_->chkRemoveNotMatched->isChecked();
  // Only the line-by-line join reads these; the page always sets them.
  engine->KeepUnpaired1 = engine->KeepUnpaired2 = true;
  engine->JoinDelimiter = ChosenDelimiter(*ui_->rbTabDelimiter, *ui_->rbCommaDelimiter, *ui_->txtDelimiter);
  // Each side gets its typed field list, or "*" when all fields are chosen; the typed text is
  // passed as entered, without trimming.
  engine->SetFieldList(
      1, ui_->rbInputTheseFields->isChecked() ? U(ui_->txtInputFields->text()) : std::string("*"));
  engine->SetFieldList(
      2, ui_->rbAppendTheseFields->isChecked() ? U(ui_->txtAppendFields->text()) : std::string("*"));
  // The lambda keeps only the engine pointer, so the join runs with the values copied above
  // whichever way StartAction runs it.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->JoinLists(worker, owner); });
  return true;
}

}  // namespace brenvik
