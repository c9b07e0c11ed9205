// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmOptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <stdexcept>

#include "engine/runtime/Errors.h"
#include "settings/EngineOptions.h"
#include "ui/FormResource.h"
#include "ui/HelpFiles.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui_FrmOptions.h"

namespace brenvik {

using namespace qtext;

namespace {

// Binds the Options dialog's widgets to TOptionsState's widget-free controls and moves values
// between them. Two tables map each widget name to a member pointer of TOptionControls. The
// constructor fills the dialog's own set from the TQtStateControls adapters by those names, and
// CopyControls walks the tables to copy values in either direction. ShowStored copies state to
// widgets, while accept copies widgets to state and lets TakeValues check them, asking questions
// through TDialogOptionsPrompt. accept then copies the possibly adjusted values back and saves
// them.
struct TTextField {
  const char* Name;
  ITextState* TOptionControls::*Member;
};
struct TCheckField {
  const char* Name;
  ICheckState* TOptionControls::*Member;
};

// A control left out of these tables is neither bound in the constructor nor copied by
// CopyControls.
constexpr TTextField kTextFields[] = {
    {"txtTempDirectory", &TOptionControls::txtTempDirectory},
    {"txtBufferSize", &TOptionControls::txtBufferSize},
    {"txtMaxAddrSize", &TOptionControls::txtMaxAddrSize},
    {"txtOutBufferSize", &TOptionControls::txtOutBufferSize},
    {"txtMergeMaxLines", &TOptionControls::txtMergeMaxLines},
    {"txtMergeMaxMem", &TOptionControls::txtMergeMaxMem},
    {"txtViewLinesPerPage", &TOptionControls::txtViewLinesPerPage},
    {"txtFileMasks", &TOptionControls::txtFileMasks},
    {"txtExtractArchiveMasks", &TOptionControls::txtExtractArchiveMasks},
};

constexpr TCheckField kCheckFields[] = {
    {"chkQuickSort", &TOptionControls::chkQuickSort},
    {"chkDisplayDirSize", &TOptionControls::chkDisplayDirSize},
    {"chkIncludeSubDirs", &TOptionControls::chkIncludeSubDirs},
    {"chkSkipUsedDirFiles", &TOptionControls::chkSkipUsedDirFiles},
    {"chkRemoveBackupFiles", &TOptionControls::chkRemoveBackupFiles},
    {"chkAutoMem", &TOptionControls::chkAutoMem},
    {"chkKeepHeaders", &TOptionControls::chkKeepHeaders},
    {"chkExtractArchiveEmails", &TOptionControls::chkExtractArchiveEmails},
    {"chkExtractXLSXEmails", &TOptionControls::chkExtractXLSXEmails},
    {"chkExtractXLSEmails", &TOptionControls::chkExtractXLSEmails},
};

// Together the tables must hold 19 entries, the count of PersistedControls, so adding or dropping
// an entry fails to compile until this count is changed.
static_assert(std::size(kTextFields) + std::size(kCheckFields) == 19, "every option control is copied");

// Copies every tabled value through member pointers. `to` is const only as a set of pointers; the
// controls it points to are written. Every member of both sets must be bound.
void CopyControls(const TOptionControls& from, const TOptionControls& to) {
  for (const auto& field : kTextFields) (to.*field.Member)->SetText((from.*field.Member)->Text());
  for (const auto& field : kCheckFields) (to.*field.Member)->SetChecked((from.*field.Member)->Checked());
}

// The take-over's warnings and question as message boxes over the dialog, titled like it.
class TDialogOptionsPrompt : public IOptionsPrompt {
 public:
  explicit TDialogOptionsPrompt(QWidget& dialog) : dialog_(dialog) {}

  void Warning(const std::string& text) override {
    Prompter().Message(&dialog_, IPrompter::TKind::Warning, dialog_.windowTitle(), Q(text));
  }

  // Maps the prompter's three answers one to one; the final Cancel only covers a value outside the
  // switch.
  TAnswer AskYesNoCancel(const std::string& text) override {
    switch (
        Prompter().Question(&dialog_, IPrompter::TKind::Information, dialog_.windowTitle(), Q(text), true)) {
      case IPrompter::TAnswer::Yes:
        return TAnswer::Yes;
      case IPrompter::TAnswer::No:
        return TAnswer::No;
      case IPrompter::TAnswer::Cancel:
        return TAnswer::Cancel;
    }
    return TAnswer::Cancel;
  }

 private:
  QWidget& dialog_;
};

}  // namespace

// The names must match the widgets' object names, because TQtStateControls binds by name, and any
// problem it reports makes the constructor throw.
const std::vector<TPersistedControl>& TFrmOptions::PersistedControls() {
  static const std::vector<TPersistedControl> controls = {
      {"txtTempDirectory", TControlKind::Edit},
      {"txtBufferSize", TControlKind::Edit},
      {"txtMaxAddrSize", TControlKind::Edit},
      {"txtOutBufferSize", TControlKind::Edit},
      {"chkQuickSort", TControlKind::CheckBox},
      {"txtMergeMaxLines", TControlKind::Edit},
      {"txtMergeMaxMem", TControlKind::Edit},
      {"txtViewLinesPerPage", TControlKind::Edit},
      {"chkDisplayDirSize", TControlKind::CheckBox},
      {"chkIncludeSubDirs", TControlKind::CheckBox},
      {"txtFileMasks", TControlKind::Edit},
      {"chkSkipUsedDirFiles", TControlKind::CheckBox},
      {"chkRemoveBackupFiles", TControlKind::CheckBox},
      {"chkAutoMem", TControlKind::CheckBox},
      {"chkKeepHeaders", TControlKind::CheckBox},
      {"chkExtractArchiveEmails", TControlKind::CheckBox},
      {"txtExtractArchiveMasks", TControlKind::Edit},
      {"chkExtractXLSXEmails", TControlKind::CheckBox},
      {"chkExtractXLSEmails", TControlKind::CheckBox},
  };
  return controls;
}

TFrmOptions::TFrmOptions(TOptionsState& state, TFileName settingsFile, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::FrmOptions>()),
      state_(state),
      settingsFile_(std::move(settingsFile)) {
  ui_->setupUi(this);
  ReadFormResource(*this);  // translated texts first: the code below fills some of them
  // Persisted for the file's sake; the in-buffer sort mode it would select does not exist.
  ui_->chkQuickSort->hide();
  // Any %d in the info label's text becomes TEngineOptions::kMaxLineLengthLimit.
  ui_->lblMaxAddrSizeInfo->setText(ui_->lblMaxAddrSizeInfo->text().replace(
      QStringLiteral("%d"), QString::number(TEngineOptions::kMaxLineLengthLimit)));

  bound_ = std::make_unique<TQtStateControls>(*this, PersistedControls());
  // A control that cannot be bound stops the dialog from being built, and the message carries only
  // the first problem.
  if (!bound_->Problems().empty()) throw std::logic_error("Options dialog: " + bound_->Problems().front());
  for (const auto& field : kTextFields) widgets_.*field.Member = bound_->TextState(field.Name);
  for (const auto& field : kCheckFields) widgets_.*field.Member = bound_->CheckState(field.Name);

  connect(ui_->btnOK, &QPushButton::clicked, this, &TFrmOptions::accept);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &TFrmOptions::reject);
  // clicked fires only on user clicks, so filling the box from ShowStored never starts detection;
  // toggled fires on every change and keeps the limit boxes' enabling in step.
  connect(ui_->chkAutoMem, &QCheckBox::clicked, this, [this](bool checked) { AutoDetectClicked(checked); });
  connect(ui_->chkAutoMem, &QCheckBox::toggled, this, [this] { UpdateSortLimitBoxes(); });
  connect(ui_->btnTempDirectory, &QToolButton::clicked, this, [this] { BrowseTempDirectory(); });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { OpenHelp(); });

  // The widgets start from the stored values, not from whatever the form file holds.
  ShowStored();
}

TFrmOptions::~TFrmOptions() = default;

void TFrmOptions::ShowStored() {
  state_.ShowStored();
  // state_.ShowStored resets the state's controls first; this copy is what carries those values to
  // the widgets.
  CopyControls(state_.Controls(), widgets_);
  UpdateSortLimitBoxes();
}

void TFrmOptions::accept() {
  // Widgets go into the state first, because TakeValues checks and takes the state's own controls.
  CopyControls(widgets_, state_.Controls());
  TDialogOptionsPrompt prompt(*this);
  const TTakeResult result = state_.TakeValues(true, &prompt);
  // The take-over may have put values into boxes (a line length cut back, detected limits).
  CopyControls(state_.Controls(), widgets_);
  UpdateSortLimitBoxes();
  // Refused: the dialog stays open, and the named box, when it is a line edit, gets focus with its
  // text selected.
  if (!result.Taken) {
    if (!result.FocusControl.empty()) FocusControl(result.FocusControl);
    return;
  }
  try {
    state_.SaveOptions(settingsFile_);
  } catch (const std::exception& error) {
    // The values are taken over for this run either way; the user learns they were not kept.
    Prompter().Message(this, IPrompter::TKind::Error, windowTitle(), Q(ExceptionText(error)));
  }
  QDialog::accept();
}

void TFrmOptions::reject() {
  // The stored values come back after closing, so the next exec shows them instead of the
  // cancelled edits.
  QDialog::reject();
  ShowStored();
}

// Only ticking starts detection, and unticking keeps the numbers; only the two limit boxes are
// copied back from the state.
void TFrmOptions::AutoDetectClicked(bool checked) {
  if (!checked) return;
  state_.FillAutoDetected();
  widgets_.txtMergeMaxLines->SetText(state_.Controls().txtMergeMaxLines->Text());
  widgets_.txtMergeMaxMem->SetText(state_.Controls().txtMergeMaxMem->Text());
}

void TFrmOptions::UpdateSortLimitBoxes() {
  const bool manual = !ui_->chkAutoMem->isChecked();
  for (QWidget* widget :
       {static_cast<QWidget*>(ui_->txtMergeMaxLines), static_cast<QWidget*>(ui_->txtMergeMaxMem),
        static_cast<QWidget*>(ui_->lblMergeMaxLines), static_cast<QWidget*>(ui_->lblMergeMaxMem)})
    widget->setEnabled(manual);
}

void TFrmOptions::BrowseTempDirectory() {
  // The chooser starts at the folder the box resolves to, and an empty answer leaves the box
  // unchanged. The choice reaches the state only on OK.
  const QString start = Q(ResolveTempDir(widgets_.txtTempDirectory->Text()).string());
  const QString chosen =
      Prompter().DirectoryName(this, tr("Select Temp Directory"), tr("Temp Directory"), start);
  if (!chosen.isEmpty()) ui_->txtTempDirectory->setText(chosen);
}

void TFrmOptions::OpenHelp() {
  OpenHelpFile("HTMLPage6.htm");
}

void TFrmOptions::FocusControl(const std::string& name) {
  // Looks among the dialog's line edits for that object name; any other name is ignored.
  auto* edit = findChild<QLineEdit*>(Q(name));
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
}

}  // namespace brenvik
