// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/RandomizeFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui_RandomizeFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// Builds this page's catalogue entry; CanBeTask is not set here, so the entry keeps that field's
// default.
TFrameClass TRandomizeFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Randomize Lists";
  frameClass.Caption = [] { return T(cRandomizeLists); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_DICE";
  frameClass.Description = [] { return T(cRandomizeListsTooltip); };
  frameClass.HelpPage = "HTMLPage19.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TRandomizeFrame(owner); };
  return frameClass;
}

TRandomizeFrame::TRandomizeFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::RandomizeFrame>()) {
  setObjectName(QStringLiteral("RandomizeFrame"));
  // The page's own controls go into a new widget placed inside the template's options area, rather
  // than onto the page itself.
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);
  // The suppression file and the suppressed (removed) file share chkSuppress as their checkbox.
  Properties.InputFile2.Edit = ui_->txtSuppressionFile;
  Properties.InputFile2.SizeLabel = ui_->lblSuppressionFileSize;
  Properties.InputFile2.CheckBox = ui_->chkSuppress;
  Properties.InputFile2.DialogTitle = tr("Open Suppression File");
  Properties.RemovedFile.Edit = ui_->txtSuppressedFile;
  Properties.RemovedFile.SizeLabel = ui_->lblSuppressedFileSize;
  Properties.RemovedFile.CheckBox = ui_->chkSuppress;
  Properties.RemovedFile.DialogTitle = tr("Save Suppressed Addresses To File");
  WireNameBox(Properties.InputFile2, ui_->btnSuppressionFile);
  WireNameBox(Properties.RemovedFile, ui_->btnSuppressedFile);
  connect(ui_->chkSuppress, &QCheckBox::toggled, this, [this](bool on) { SuppressToggled(on); });
  connect(ui_->txtSuppressionFile, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // The page's start rule replaces the default one through this event, and the edits above reach
  // it through CheckStartEnabled.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  // Sets the starting state with suppression off, so the suppression widgets are disabled until
  // the box is ticked or a state is loaded.
  SuppressToggled(false);
}

TRandomizeFrame::~TRandomizeFrame() = default;

QString TRandomizeFrame::GetCaption() const {
  return T(cRandomizeLists);
}
QString TRandomizeFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TRandomizeFrame::GetDescription() const {
  return T(cRandomizeListsTooltip);
}

// Enables or disables the five suppression widgets together, then runs the start check again
// because the rule depends on the tick. The multi-column box is included because Start uses it
// only when suppression is on.
void TRandomizeFrame::SuppressToggled(bool on) {
  for (QWidget* widget :
       {static_cast<QWidget*>(ui_->txtSuppressionFile), static_cast<QWidget*>(ui_->btnSuppressionFile),
        static_cast<QWidget*>(ui_->txtSuppressedFile), static_cast<QWidget*>(ui_->btnSuppressedFile),
        static_cast<QWidget*>(ui_->chkMultiColumnSupport)})
    widget->setEnabled(on);
  CheckStartEnabled();
}

// Start needs the shared utility rule and, when suppression is ticked, a non-blank suppression
// file name. For example, ticked with an empty name gives disabled; unticked with an empty name
// can still give enabled.
void TRandomizeFrame::UpdateStartEnabled() {
  SetStartEnabled(UtilityStartEnabled() &&
                  (!ui_->chkSuppress->isChecked() || !ui_->txtSuppressionFile->text().trimmed().isEmpty()));
}

std::vector<TPersistedControl> TRandomizeFrame::PersistedControls() const {
  // Adds the four suppression controls after the template's own controls.
  auto controls = TUtilityFrameTemplate::PersistedControls();
  controls.insert(controls.end(), {{"chkSuppress", TControlKind::CheckBox},
                                   {"txtSuppressionFile", TControlKind::Edit},
                                   {"txtSuppressedFile", TControlKind::Edit},
                                   {"chkMultiColumnSupport", TControlKind::CheckBox}});
  return controls;
}

void TRandomizeFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TUtilityFrameTemplate::LoadState(section, lines, found);
  // Applies the enabling rule to the loaded tick directly, because a restored tick equal to the
  // current one emits no toggled signal.
  SuppressToggled(ui_->chkSuppress->isChecked());
}

bool TRandomizeFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  // The suppression paths are left empty when suppression is off, so the engine never gets the
  // names still typed in the disabled boxes.
  engine->Suppress = ui_->chkSuppress->isChecked();
  engine->SuppressionFile = engine->Suppress ? PathOf(GetInputFile2Name()) : std::filesystem::path();
  engine->SuppressedFile = engine->Suppress ? PathOf(GetRemovedFileName()) : std::filesystem::path();
  // Multi-column handling is passed on only together with suppression; without it MultiColumn is
  // always false.
  engine->MultiColumn = engine->Suppress && ui_->chkMultiColumnSupport->isChecked();
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->RandomizeFiles(worker, owner); });
  return true;
}

}  // namespace brenvik
