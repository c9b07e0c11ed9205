// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/SortFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui_SortFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// Registration record for the Sort Lists page, filed under Utilities. The text lambdas are
// evaluated when called, and Create constructs the frame.
TFrameClass TSortFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Sort Lists";
  frameClass.Caption = [] { return T(cSortLists); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_SORT_LIST";
  frameClass.Description = [] { return T(cSortListsTooltip); };
  frameClass.HelpPage = "HTMLPage20.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TSortFrame(owner); };
  return frameClass;
}

TSortFrame::TSortFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::SortFrame>()) {
  setObjectName(QStringLiteral("SortFrame"));
  // The sort options are built on a new widget inside the template's options area and added to
  // that area's layout, so the template's own controls stay in place. OptionsArea must already
  // have a layout.
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);
  // Each %d in the hint becomes kMaxColumn, so the text shows the same limit of 40 that Start
  // enforces.
  ui_->lblSortColumnHint->setText(
      ui_->lblSortColumnHint->text().replace(QStringLiteral("%d"), QString::number(kMaxColumn)));
  connect(ui_->chkSortByColumn, &QCheckBox::toggled, this, [this](bool on) { SortByColumnToggled(on); });
  connect(ui_->txtSortColumn, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
}

TSortFrame::~TSortFrame() = default;

QString TSortFrame::GetCaption() const {
  return T(cSortLists);
}
QString TSortFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TSortFrame::GetDescription() const {
  return T(cSortListsTooltip);
}

// Turning the option on unticks domain sorting, forces multi-column support and locks both.
// Turning it off only unlocks them, leaving their ticks as they were.
void TSortFrame::SortByColumnToggled(bool on) {
  // Sorting by a column reads records, so it needs the multi-column rules and no domain order.
  if (on) {
    ui_->chkSortByDomain->setChecked(false);
    ui_->chkMultiColumnSupport->setChecked(true);
  }
  ui_->chkSortByDomain->setEnabled(!on);
  ui_->chkMultiColumnSupport->setEnabled(!on);
  ui_->txtSortColumn->setEnabled(on);
  CheckStartEnabled();
}

void TSortFrame::UpdateStartEnabled() {
  // Start additionally needs a non-blank column, but only while sorting by column. The column's
  // range is checked in Start.
  SetStartEnabled(UtilityStartEnabled() &&
                  (!ui_->chkSortByColumn->isChecked() || !ui_->txtSortColumn->text().trimmed().isEmpty()));
}

std::vector<TPersistedControl> TSortFrame::PersistedControls() const {
  // The sort controls are appended to the template's list, so the template's own controls keep
  // being saved.
  auto controls = TUtilityFrameTemplate::PersistedControls();
  controls.insert(controls.end(), {{"chkRemoveDuplicates", TControlKind::CheckBox},
                                   {"chkSortByDomain", TControlKind::CheckBox},
                                   {"chkMultiColumnSupport", TControlKind::CheckBox},
                                   {"chkSortByColumn", TControlKind::CheckBox},
                                   {"txtSortColumn", TControlKind::Edit},
                                   {"chkCountDuplicates", TControlKind::CheckBox}});
  return controls;
}

void TSortFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TUtilityFrameTemplate::LoadState(section, lines, found);
  if (!found) {
    ui_->chkRemoveDuplicates->setChecked(true);
    ui_->chkSortByDomain->setChecked(false);
    ui_->chkMultiColumnSupport->setChecked(false);
    ui_->chkSortByColumn->setChecked(false);
    ui_->chkCountDuplicates->setChecked(false);
  }
  // This is called directly because a loaded tick equal to the current one emits no toggled
  // signal, which would leave the enabled states stale.
  SortByColumnToggled(ui_->chkSortByColumn->isChecked());
  CheckStartEnabled();
}

bool TSortFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // The column check runs after the template's Start succeeds. toInt sets ok to false for text
  // such as "abc", and the range must be 1 to 40.
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  int column = 0;
  if (ui_->chkSortByColumn->isChecked()) {
    bool ok = false;
    column = ui_->txtSortColumn->text().trimmed().toInt(&ok);
    if (!ok || column < 1 || column > kMaxColumn) {
      ReportStartError({}, tr("Please, enter a valid column to sort by."), interactive);
      return false;
    }
  }
  TMailListUtils* engine = EngineObject();
  // A missing engine and a failed CollectIntoEngine both get the same message, which asks for an
  // input file.
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  const bool removeDuplicates = ui_->chkRemoveDuplicates->isChecked();
  // While counting duplicates, DuplicateMode stays 0 and CountDuplicatesMode is 2 with removal or
  // 1 without. Without counting, DuplicateMode is 1 with removal or 0 without, and counting is 0.
  if (ui_->chkCountDuplicates->isChecked()) {
    engine->DuplicateMode = 0;
    engine->CountDuplicatesMode = removeDuplicates ? 2 : 1;
  } else {
    engine->DuplicateMode = removeDuplicates ? 1 : 0;
    engine->CountDuplicatesMode = 0;
  }
  engine->SortByDomain = ui_->chkSortByDomain->isChecked();
  engine->MultiColumn = ui_->chkMultiColumnSupport->isChecked();
  // The column stays 0 unless sorting by column.
  engine->SortByColumn = column;
  engine->CountFormat = 0;
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->SortLists(worker, owner); });
  return true;
}

}  // namespace brenvik
