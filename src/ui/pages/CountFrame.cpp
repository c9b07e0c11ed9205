// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/CountFrame.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "lang/Quantities.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmCount.h"
#include "ui/pages/CountResultsFrame.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_CountOptions.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

namespace {
// Third column, "Number Of Lines", which ShowResults fills in after a run.
constexpr int kLinesColumn = 2;
}  // namespace

// ---------------------------------------------------------------------------- TCountFrameBase

TCountFrameBase::TCountFrameBase(QWidget* parent)
    : TUtilityFrameTemplate(parent), countUi_(std::make_unique<Ui::CountOptions>()) {
  auto& utility = *utilityUi_;
  utility.lvInputFiles->setHeaderLabels({tr("Input file(s)"), tr("Size"), tr("Number Of Lines")});
  utility.lvInputFiles->header()->setSectionResizeMode(kLinesColumn, QHeaderView::ResizeToContents);
  // Counting never rewrites its inputs.
  utility.chkSameAsInput->setChecked(false);
  utility.chkSameAsInput->hide();

  // The count options are built into their own widget inside the template's options area.
  auto* options = new QWidget(OptionsArea());
  countUi_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);

  // Only the addresses button is watched: in an exclusive pair it toggles whenever either button
  // is chosen.
  connect(countUi_->rbCountAddresses, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  connect(countUi_->chkFilterCount, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  // Ticking or unticking an input row changes which files take part, so Start is re-checked.
  connect(utility.lvInputFiles, &QTreeWidget::itemChanged, this, [this] { CheckStartEnabled(); });
  // Start is allowed once at least one input file takes part.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { SetStartEnabled(CountStartEnabled()); };
  UpdateEnabling();
}

TCountFrameBase::~TCountFrameBase() = default;

std::vector<TPersistedControl> TCountFrameBase::PersistedControls() const {
  return {{"lvInputFiles", TControlKind::ListView},        {"rbCountLines", TControlKind::RadioButton},
          {"rbCountAddresses", TControlKind::RadioButton}, {"chkFilterCount", TControlKind::CheckBox},
          {"lvFilters", TControlKind::ListView},           {"chkMultiColumnSupport", TControlKind::CheckBox},
          {"chkSortByNumber", TControlKind::CheckBox}};
}

void TCountFrameBase::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TUtilityFrameTemplate::LoadState(section, lines, found);
  // With no stored section, the defaults are: count addresses, filtered by domains, no
  // multi-column support and no sorting by number.
  if (!found) {
    countUi_->rbCountAddresses->setChecked(true);
    countUi_->chkFilterCount->setChecked(true);
    countUi_->chkMultiColumnSupport->setChecked(false);
    countUi_->chkSortByNumber->setChecked(false);
  }
  // Forced off again, since restored state could have ticked the hidden box.
  utilityUi_->chkSameAsInput->setChecked(false);
  UpdateEnabling();
  CheckStartEnabled();
}

void TCountFrameBase::UpdateEnabling() {
  // The domain list and the order only mean something when addresses are counted.
  const bool addresses = countUi_->rbCountAddresses->isChecked();
  countUi_->chkFilterCount->setEnabled(addresses);
  countUi_->chkSortByNumber->setEnabled(addresses);
  countUi_->chkMultiColumnSupport->setEnabled(addresses);
  // The domain list is usable only when addresses are counted and filtered.
  countUi_->boxFilters->setEnabled(addresses && countUi_->chkFilterCount->isChecked());
  CheckStartEnabled();
}

bool TCountFrameBase::CountStartEnabled() const {
  return !utilityUi_->lvInputFiles->TakingPart().isEmpty();
}

bool TCountFrameBase::CollectCountSettings(TMailListUtils& engine) {
  // Stops when CollectIntoEngine fails, and the engine's count settings are then left unchanged.
  if (!CollectIntoEngine()) return false;
  const bool addresses = countUi_->rbCountAddresses->isChecked();
  // 0 counts lines, 1 counts addresses filtered by the domain list, and 2 counts all addresses.
  engine.Count.CountMode = !addresses ? 0 : (countUi_->chkFilterCount->isChecked() ? 1 : 2);
  // The checked domains are copied even when no filtering is chosen.
  engine.Count.Domains = countUi_->boxFilters->CheckedEntries();
  engine.Count.SortByNumber = countUi_->chkSortByNumber->isChecked();
  engine.MultiColumn = countUi_->chkMultiColumnSupport->isChecked();
  return true;
}

// ---------------------------------------------------------------------------- TCountFrame

TFrameClass TCountFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Count Addresses";
  frameClass.Caption = [] { return T(cCountAddresses); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_CALCULATOR";
  frameClass.Description = [] { return T(cCountAddressesTooltip); };
  frameClass.HelpPage = "HTMLPage17.htm";
  // Not offered as a task.
  frameClass.CanBeTask = false;
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TCountFrame(owner); };
  return frameClass;
}

TCountFrame::TCountFrame(QWidget* parent) : TCountFrameBase(parent) {
  setObjectName(QStringLiteral("CountFrame"));
  // No output file: the results go to the table below.
  utilityUi_->grpOutput->hide();
  // The output file has no edit or size label on this page.
  Properties.OutputFile.Edit = nullptr;
  Properties.OutputFile.SizeLabel = nullptr;

  // The results frame gets a "View Results" button inserted at index 1 of its button row.
  results_ = new TCountResultsFrame(this);
  auto* view = new QPushButton(tr("View Results"), results_);
  view->setObjectName(QStringLiteral("btnViewResults"));
  results_->ButtonRow()->insertWidget(1, view);
  connect(view, &QPushButton::clicked, this, [this] { ViewResults(); });
  layout()->addWidget(results_);
  // Stretch factor 1 lets the results table take the spare height of the page.
  static_cast<QVBoxLayout*>(layout())->setStretchFactor(results_, 1);
  // After each run the results are shown.
  Events.OnEndProcess = [this] { ShowResults(); };
}

TCountFrame::~TCountFrame() = default;

QString TCountFrame::GetCaption() const {
  return T(cCountAddresses);
}
QString TCountFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TCountFrame::GetDescription() const {
  return T(cCountAddressesTooltip);
}

bool TCountFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TCountFrameBase::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // A missing engine and a failed collection are both reported as a missing input file.
  if (!engine || !CollectCountSettings(*engine)) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->CountAddresses(worker, owner); });
  return true;
}

void TCountFrame::ShowResults() {
  TMailListUtils* engine = EngineObject();
  if (!engine) return;
  // The page keeps its own copy; the engine's is cleared by the next run.
  auto results = std::make_shared<TCountResults>(std::move(engine->CountResults));
  engine->CountResults.Clear();
  TListView& list = *utilityUi_->lvInputFiles;
  for (int i = 0; i < list.Count(); ++i) {
    // Stays -1, shown as "N/A", when no counted file matches this row. Directory entries are
    // skipped, and the row's name pattern is expanded before the paths are compared.
    int64_t lines = -1;
    const auto path = PathOf(ExpandNamePattern(list.Caption(i)));
    // Bounded by both sizes, so an engine list longer than the results cannot read past them. When
    // several entries match, the last one wins.
    for (size_t k = 0; k < engine->InputFiles.size() && k < results->FileLines.size(); ++k)
      if (!engine->InputFiles[k].FromDirectory && engine->InputFiles[k].Name == path)
        lines = results->FileLines[k];
    list.Item(i)->setText(kLinesColumn, lines < 0 ? QStringLiteral("N/A") : Q(GroupDigits(lines)));
  }
  results_->SetResults(std::move(results));
}

void TCountFrame::ViewResults() {
  // A modal window over the results of the latest run.
  TFrmCount window(results_->Results(), this);
  window.exec();
}

}  // namespace brenvik
