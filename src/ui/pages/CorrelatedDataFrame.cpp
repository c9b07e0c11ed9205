// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/CorrelatedDataFrame.h"

#include <optional>

#include "cleaning/FieldList.h"
#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/NumberText.h"
#include "ui/QtText.h"
#include "ui/widgets/FieldChoice.h"
#include "ui_CorrelatedDataFrame.h"

namespace brenvik {

using namespace qtext;

// The page's entry for the page registry. Texts are fetched through lambdas so they follow the
// current language, and Create builds the page under `owner`.
TFrameClass TCorrelatedDataFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Correlated Data";
  frameClass.Caption = [] { return T(cCorrelatedData); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_CORRELATED_DATA";
  frameClass.Description = [] { return T(cCorrelatedDataTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TCorrelatedDataFrame(owner); };
  return frameClass;
}

TCorrelatedDataFrame::TCorrelatedDataFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::CorrelatedDataFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("CorrelatedDataFrame"));
  // The hint's "%d" is filled in with kMaxFields (40).
  ui_->lblInputFieldsHint->setText(
      ui_->lblInputFieldsHint->text().replace(QStringLiteral("%d"), QString::number(kMaxFields)));
  // Start stores the combo's current index as KeyField, so the first entry is index 0.
  FillFieldNumbers(*ui_->cmbInputField, kMaxFields);
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  // Editing the field list or the character count re-checks whether Start may be pressed.
  for (QLineEdit* edit : {ui_->txtInputFields, ui_->txtCharsNum})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  CheckStartEnabled();
}

TCorrelatedDataFrame::~TCorrelatedDataFrame() = default;

QString TCorrelatedDataFrame::GetCaption() const {
  return T(cCorrelatedData);
}
QString TCorrelatedDataFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TCorrelatedDataFrame::GetDescription() const {
  return T(cCorrelatedDataTooltip);
}

// Start needs all four texts to be non-blank. Whether the count is a valid number is checked only
// in Start.
void TCorrelatedDataFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(ui_->txtOutputFileName) &&
                  filled(ui_->txtInputFields) && filled(ui_->txtCharsNum));
}

std::vector<TPersistedControl> TCorrelatedDataFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},  {"txtOutputFileName", TControlKind::Edit},
          {"cmbInputField", TControlKind::ComboBox}, {"txtInputFields", TControlKind::Edit},
          {"txtCharsNum", TControlKind::Edit},       {"rbKeep", TControlKind::RadioButton},
          {"rbRemove", TControlKind::RadioButton}};
}

void TCorrelatedDataFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  // Restored texts bypass the usual checks, so the Start button is re-checked here.
  CheckStartEnabled();
}

bool TCorrelatedDataFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // Text that is not an integer gives no value and is reported with the entered text.
  const std::optional<int64_t> chars = ToInteger(ui_->txtCharsNum->text());
  if (!chars) {
    ReportStartError({}, NotANumberText(ui_->txtCharsNum->text()), interactive);
    return false;
  }
  // A run of no characters would keep (or drop) every row that has the fields.
  if (*chars < 1 || *chars > INT32_MAX) {
    ReportStartError({}, tr("Please, enter a number greater than 0."), interactive);
    return false;
  }
  // The count is checked before the base Start, so a bad number stops the start early.
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  engine->InputFile = PathOf(GetInputFileName());
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->Correlated.KeyField = ui_->cmbInputField->currentIndex();
  engine->Correlated.Fields = ParseFieldList(U(ui_->txtInputFields->text()));
  engine->Correlated.CharsNum = static_cast<int>(*chars);
  // Mode 1 removes the matching rows; 0 keeps them.
  engine->Correlated.Mode = ui_->rbRemove->isChecked() ? 1 : 0;
  // The worker gets the engine pointer and runs FilterCorrelatedData with the settings stored just
  // above.
  StartAction(thread, inThread, [engine](TMLThread* worker, IProcessOwner* owner) {
    engine->FilterCorrelatedData(worker, owner);
  });
  return true;
}

}  // namespace brenvik
