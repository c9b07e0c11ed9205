// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/MergeFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/widgets/InputListView.h"
#include "ui_MergeFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// Registration record for the page; HelpPage here must match GetHelpPage.
TFrameClass TMergeFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Merge E-Mail Lists";
  frameClass.Caption = [] { return T(cMergeEmailLists); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_MERGE_LISTS";
  frameClass.Description = [] { return T(cMergeEmailListsTooltip); };
  frameClass.HelpPage = "HTMLPage9.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TMergeFrame(owner); };
  return frameClass;
}

TMergeFrame::TMergeFrame(QWidget* parent)
    : TMasterListFrame(parent), ui_(std::make_unique<Ui::MergeFrame>()) {
  setObjectName(QStringLiteral("MergeFrame"));
  // The page's designer widgets are built on a child widget, which SetPageArea inserts into the
  // template layout.
  auto* area = new QWidget(this);
  ui_->setupUi(area);
  SetPageArea(area, tr("Files Containing New Addresses"),
              tr("Output File Containing Addresses Not Previously In The Master List"));
  SetMasterBox(ui_->txtMasterFileName, ui_->lblMasterFileSize, ui_->btnMasterFile);
  // The custom delimiter edit is usable only while its box is ticked. Toggling the box rechecks
  // Start, because an empty delimiter list blocks it.
  connect(ui_->chkCustomDelimiters, &QCheckBox::toggled, this, [this](bool on) {
    ui_->txtCustomDelimiters->setEnabled(on);
    CheckStartEnabled();
  });
  connect(ui_->txtCustomDelimiters, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // Starts disabled; LoadState re-syncs it with the box.
  ui_->txtCustomDelimiters->setEnabled(false);
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
}

TMergeFrame::~TMergeFrame() = default;

QString TMergeFrame::GetCaption() const {
  return T(cMergeEmailLists);
}
QString TMergeFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TMergeFrame::GetDescription() const {
  return T(cMergeEmailListsTooltip);
}

void TMergeFrame::UpdateStartEnabled() {
  // Start needs at least one input file taking part and, while custom delimiters are ticked,
  // non-empty delimiter text. The master and output names are not checked here.
  SetStartEnabled(!utilityUi_->lvInputFiles->TakingPart().isEmpty() &&
                  (!ui_->chkCustomDelimiters->isChecked() || !ui_->txtCustomDelimiters->text().isEmpty()));
}

std::vector<TPersistedControl> TMergeFrame::PersistedControls() const {
  return {{"lvInputFiles", TControlKind::ListView},          {"chkSortInputFiles", TControlKind::CheckBox},
          {"txtMasterFileName", TControlKind::Edit},         {"chkSortMasterFile", TControlKind::CheckBox},
          {"txtOutputFileName", TControlKind::Edit},         {"chkSortByDomain", TControlKind::CheckBox},
          {"chkMultiColumnSupport", TControlKind::CheckBox}, {"cmbRemoveDuplicates", TControlKind::ComboBox},
          {"chkCustomDelimiters", TControlKind::CheckBox},   {"txtCustomDelimiters", TControlKind::Edit}};
}

// When no saved section is found, defaults are set: both sorts on, domain sort and multi-column
// off, the first duplicate mode, and ",;:" kept ready but unticked.
void TMergeFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TMasterListFrame::LoadState(section, lines, found);
  if (!found) {
    ui_->chkSortInputFiles->setChecked(true);
    ui_->chkSortMasterFile->setChecked(true);
    ui_->chkSortByDomain->setChecked(false);
    ui_->chkMultiColumnSupport->setChecked(false);
    ui_->cmbRemoveDuplicates->setCurrentIndex(0);
    ui_->chkCustomDelimiters->setChecked(false);
    ui_->txtCustomDelimiters->setText(QStringLiteral(",;:"));
  }
  // Syncs the delimiter edit with its box whether state was loaded or defaulted.
  ui_->txtCustomDelimiters->setEnabled(ui_->chkCustomDelimiters->isChecked());
  CheckStartEnabled();
}

bool TMergeFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TMasterListFrame::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // Starts from the box. Only interactive runs ask CheckMultiColumn, which may change the value.
  // The result is written back to the box, so it is saved as used.
  bool multiColumn = ui_->chkMultiColumnSupport->isChecked();
  // A ticked ".csv" input may switch multi-column on (the user is asked).
  if (interactive && !CheckMultiColumn(*utilityUi_->lvInputFiles, multiColumn)) return false;
  ui_->chkMultiColumnSupport->setChecked(multiColumn);
  // A missing engine and a failed collection of the input list are both reported as a missing
  // input file.
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  engine->MasterFile = MasterFileName();
  engine->SortInputFiles = ui_->chkSortInputFiles->isChecked();
  engine->SortMasterFile = ui_->chkSortMasterFile->isChecked();
  // The custom delimiters go to the engine as Latin-1 bytes, and only while ticked.
  engine->CustomDelimiters = ui_->chkCustomDelimiters->isChecked()
                                 ? std::string(ui_->txtCustomDelimiters->text().toLatin1())
                                 : std::string();
  engine->SortByDomain = ui_->chkSortByDomain->isChecked();
  engine->MultiColumn = multiColumn;
  // The combo index is 0-based but the engine's DuplicateMode starts at 1: index 0 gives 1, index
  // 2 gives 3.
  engine->DuplicateMode = static_cast<uint8_t>(ui_->cmbRemoveDuplicates->currentIndex() + 1);
  // Settings of other actions must not apply to this one.
  engine->CountDuplicatesMode = 0;
  engine->DomainEndings.Clear();
  engine->DigestType = keyNone;
  // Only after every engine option is set does MergeLists run.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->MergeLists(worker, owner); });
  return true;
}

}  // namespace brenvik
