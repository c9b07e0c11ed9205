// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/JoinListsFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/widgets/FieldChoice.h"
#include "ui_JoinListsFrame.h"

namespace brenvik {

using namespace qtext;

// Builds the page's registration record. Caption, GroupName and Description are lambdas, so the
// translated text is looked up each time it is asked for. Create makes a new page with the given
// owner. ActionTitle and IconName repeat the class's overrides, so the two must be changed
// together.
TFrameClass TJoinListsFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Join Lists";
  frameClass.Caption = [] { return T(cJoinLists); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_JOIN_LISTS";
  frameClass.Description = [] { return T(cJoinListsTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TJoinListsFrame(owner); };
  return frameClass;
}

TJoinListsFrame::TJoinListsFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::JoinListsFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("JoinListsFrame"));
  // Every "%d" in the hint's designer text is replaced by kMaxFields, so the label shows 40.
  ui_->lblFieldsHint->setText(
      ui_->lblFieldsHint->text().replace(QStringLiteral("%d"), QString::number(kMaxFields)));
  // Binding the three name boxes to the Properties slots is what lets GetInputFileName,
  // GetInputFile2Name and GetOutputFileName in Start read these edits. WireNameBox then connects
  // each browse button to its box.
  Properties.InputFile.Edit = ui_->txtFirstFileName;
  Properties.InputFile.SizeLabel = ui_->lblFirstFileSize;
  Properties.InputFile2.Edit = ui_->txtSecondFileName;
  Properties.InputFile2.SizeLabel = ui_->lblSecondFileSize;
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnFirstFile);
  WireNameBox(Properties.InputFile2, ui_->btnSecondFile);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  // Toggling either field check box or the character-delimiter radio button re-runs
  // UpdateControls, which enables the matching edit and rechecks Start.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui_->chkFieldsFirst),
                                  static_cast<QAbstractButton*>(ui_->chkFieldsSecond),
                                  static_cast<QAbstractButton*>(ui_->rbCharDelimiter)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
  // The field-list edits change no enabled state, so editing them only needs Start re-evaluated.
  for (QLineEdit* edit : {ui_->txtFieldsFirst, ui_->txtFieldsSecond})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // Installs UpdateStartEnabled as this page's OnCheckStartEnabled event, so the page's own Start
  // rule is used.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  // Syncs the edits with their check boxes before any saved state is loaded.
  UpdateControls();
}

TJoinListsFrame::~TJoinListsFrame() = default;

QString TJoinListsFrame::GetCaption() const {
  return T(cJoinLists);
}
QString TJoinListsFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TJoinListsFrame::GetDescription() const {
  return T(cJoinListsTooltip);
}

// Each edit is enabled only while its option is chosen. Start is then rechecked, because a newly
// enabled field list that is empty blocks it.
void TJoinListsFrame::UpdateControls() {
  ui_->txtFieldsFirst->setEnabled(ui_->chkFieldsFirst->isChecked());
  ui_->txtFieldsSecond->setEnabled(ui_->chkFieldsSecond->isChecked());
  ui_->txtDelimiter->setEnabled(ui_->rbCharDelimiter->isChecked());
  CheckStartEnabled();
}

void TJoinListsFrame::UpdateStartEnabled() {
  // Text made only of spaces counts as empty.
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  // Start is enabled only when both input names and the output name are filled, and each ticked
  // field option has a non-blank list. An unticked option's edit is ignored. Example: all three
  // names filled, chkFieldsFirst ticked and txtFieldsFirst holding "  " gives disabled; unticking
  // chkFieldsFirst enables Start.
  SetStartEnabled(
      filled(ui_->txtFirstFileName) && (!ui_->chkFieldsFirst->isChecked() || filled(ui_->txtFieldsFirst)) &&
      filled(ui_->txtSecondFileName) &&
      (!ui_->chkFieldsSecond->isChecked() || filled(ui_->txtFieldsSecond)) && filled(ui_->txtOutputFileName));
}

char TJoinListsFrame::Delimiter() const {
  return ChosenDelimiter(*ui_->rbTabDelimiter, *ui_->rbCommaDelimiter, *ui_->txtDelimiter);
}

// Object names of the controls saved and restored with the page; each must match a designer name.
std::vector<TPersistedControl> TJoinListsFrame::PersistedControls() const {
  return {{"txtFirstFileName", TControlKind::Edit},
          {"txtSecondFileName", TControlKind::Edit},
          {"txtOutputFileName", TControlKind::Edit},
          {"chkFieldsFirst", TControlKind::CheckBox},
          {"chkFieldsSecond", TControlKind::CheckBox},
          {"txtFieldsFirst", TControlKind::Edit},
          {"txtFieldsSecond", TControlKind::Edit},
          {"rbTabDelimiter", TControlKind::RadioButton},
          {"rbCommaDelimiter", TControlKind::RadioButton},
          {"rbCharDelimiter", TControlKind::RadioButton},
          {"txtDelimiter", TControlKind::Edit},
          {"chkAllFirstLines", TControlKind::CheckBox},
          {"chkAllSecondLines", TControlKind::CheckBox}};
}

void TJoinListsFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  // The base class restores the listed controls and reports in found whether a saved section
  // existed. Only without one are the defaults set: comma delimiter and ":" as the custom
  // character.
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  if (!found) {
    ui_->rbCommaDelimiter->setChecked(true);
    ui_->txtDelimiter->setText(QStringLiteral(":"));
  }
  // Re-syncs the enabled edits and Start for whatever state was loaded or defaulted.
  UpdateControls();
}

bool TJoinListsFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // The page's own setup runs only after the base start succeeds and an engine exists.
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  // Every engine option this page does not show is reset to a fixed value: no unmatched file, mode
  // 0, no sorting, no header skipping, not only matched lines. Values set earlier on the engine
  // therefore never carry into this join.
  engine->JoinFirstFile = PathOf(GetInputFileName());
  engine->JoinSecondFile = PathOf(GetInputFile2Name());
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->UnmatchedFile.clear();
  engine->JoinMode = 0;
  engine->SortFirst1 = engine->SortFirst2 = false;
  engine->SkipHeader1 = engine->SkipHeader2 = false;
  engine->OnlyMatched = false;
  engine->JoinDelimiter = Delimiter();
  // Side 1 and side 2 get their field lists. An unticked option passes an empty string.
  engine->SetFieldList(
      1, ui_->chkFieldsFirst->isChecked() ? ui_->txtFieldsFirst->text().toStdString() : std::string());
  engine->SetFieldList(
      2, ui_->chkFieldsSecond->isChecked() ? ui_->txtFieldsSecond->text().toStdString() : std::string());
  engine->KeepUnpaired1 = ui_->chkAllFirstLines->isChecked();
  engine->KeepUnpaired2 = ui_->chkAllSecondLines->isChecked();
  // StartAction runs JoinLists in the worker or not, as inThread says. The lambda captures the
  // engine pointer, so the engine must outlive the action.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->JoinLists(worker, owner); });
  return true;
}

}  // namespace brenvik
