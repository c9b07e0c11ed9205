// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/BuildListFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/NumberText.h"
#include "ui/QtText.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_BuildListFrame.h"

namespace brenvik {

using namespace qtext;

TFrameClass TListBuildFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Build E-Mail List";
  frameClass.Caption = [] { return T(cBuildEmailList); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_PENKNIFE";
  frameClass.Description = [] { return T(cBuildEmailListTooltip); };
  frameClass.HelpPage = "HTMLPage18.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TListBuildFrame(owner); };
  return frameClass;
}

// Binds each file slot of Properties to this form's edit, size label and tick box (the first input
// and the output have no tick box), then lets WireNameBox connect each slot to its browse button;
// setupUi must run first because the ui_ members are only created there.
TListBuildFrame::TListBuildFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::BuildListFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("ListBuildFrame"));
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.InputFile2.Edit = ui_->txtInputFileName2;
  Properties.InputFile2.SizeLabel = ui_->lblInputFile2Size;
  Properties.InputFile2.CheckBox = ui_->chkInputFile2;
  Properties.InputFile3.Edit = ui_->txtInputFileName3;
  Properties.InputFile3.SizeLabel = ui_->lblInputFile3Size;
  Properties.InputFile3.CheckBox = ui_->chkInputFile3;
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.InputFile2, ui_->btnInputFile2);
  WireNameBox(Properties.InputFile3, ui_->btnInputFile3);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  // The shared list box under this page's control names.
  TListView& domains = ui_->boxDomains->List();
  // The list and its add box are renamed so that the persisted name "lvDomains" in
  // PersistedControls finds this list.
  domains.setObjectName(QStringLiteral("lvDomains"));
  domains.setHeaderLabels({tr("Domain")});
  ui_->boxDomains->findChild<QLineEdit*>(QStringLiteral("txtAddFilter"))
      ->setObjectName(QStringLiteral("txtAddDomain"));
  // A change to the domain list (adding, removing, ticking) refreshes the "ticked/total" title and
  // the Start button together.
  connect(ui_->boxDomains, &TFilterListBox::Changed, this, [this] {
    UpdateDomainsTitle();
    CheckStartEnabled();
  });
  // Ticking input file 2 or 3, the range or the split changes which boxes are enabled, so each
  // toggle re-runs UpdateControls.
  for (QAbstractButton* box :
       {static_cast<QAbstractButton*>(ui_->chkInputFile2), static_cast<QAbstractButton*>(ui_->chkInputFile3),
        static_cast<QAbstractButton*>(ui_->chkRange), static_cast<QAbstractButton*>(ui_->chkSplit)})
    connect(box, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
  // Routes the template's CheckStartEnabled to this page's own rule in UpdateStartEnabled.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  UpdateControls();
  UpdateDomainsTitle();
}

TListBuildFrame::~TListBuildFrame() = default;

QString TListBuildFrame::GetCaption() const {
  return T(cBuildEmailList);
}
QString TListBuildFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TListBuildFrame::GetDescription() const {
  return T(cBuildEmailListTooltip);
}

// Each optional box follows its tick: file 2's name, browse button and output-column tick follow
// chkInputFile2, and the same holds for file 3. It ends with CheckStartEnabled so the Start button
// matches the new state.
void TListBuildFrame::UpdateControls() {
  const bool second = ui_->chkInputFile2->isChecked();
  const bool third = ui_->chkInputFile3->isChecked();
  ui_->txtInputFileName2->setEnabled(second);
  ui_->btnInputFile2->setEnabled(second);
  ui_->chkOutputColumn2->setEnabled(second);
  ui_->txtInputFileName3->setEnabled(third);
  ui_->btnInputFile3->setEnabled(third);
  ui_->chkOutputColumn3->setEnabled(third);
  ui_->txtRangeFrom->setEnabled(ui_->chkRange->isChecked());
  ui_->txtRangeTo->setEnabled(ui_->chkRange->isChecked());
  ui_->txtSplitLinesCount->setEnabled(ui_->chkSplit->isChecked());
  CheckStartEnabled();
}

// With 3 of 10 domains ticked the group title reads " 3/10 Domains To Create Addresses From".
void TListBuildFrame::UpdateDomainsTitle() {
  const size_t checked = ui_->boxDomains->CheckedEntries().size();
  ui_->grpDomains->setTitle(QStringLiteral(" %1/%2 ").arg(checked).arg(ui_->boxDomains->List().Count()) +
                            tr("Domains To Create Addresses From"));
}

// Start is enabled only when the first input and output names are not blank after trimming and at
// least one domain is ticked; files 2 and 3 are never required here.
void TListBuildFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(ui_->txtOutputFileName) &&
                  !ui_->boxDomains->CheckedEntries().empty());
}

std::vector<TPersistedControl> TListBuildFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},     {"chkOutputColumn1", TControlKind::CheckBox},
          {"chkInputFile2", TControlKind::CheckBox},    {"txtInputFileName2", TControlKind::Edit},
          {"chkOutputColumn2", TControlKind::CheckBox}, {"chkInputFile3", TControlKind::CheckBox},
          {"txtInputFileName3", TControlKind::Edit},    {"chkOutputColumn3", TControlKind::CheckBox},
          {"lvDomains", TControlKind::ListView},        {"txtOutputFileName", TControlKind::Edit},
          {"chkRange", TControlKind::CheckBox},         {"txtRangeFrom", TControlKind::Edit},
          {"txtRangeTo", TControlKind::Edit},           {"chkSplit", TControlKind::CheckBox},
          {"txtSplitLinesCount", TControlKind::Edit},   {"chkMultiColumnSupport", TControlKind::CheckBox}};
}

// The range and split boxes get 1, 1000 and 100000 only when the section had no stored state.
// After that the enabling and the domain title are rebuilt from whatever was loaded.
void TListBuildFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  if (!found) {
    ui_->txtRangeFrom->setText(QStringLiteral("1"));
    ui_->txtRangeTo->setText(QStringLiteral("1000"));
    ui_->txtSplitLinesCount->setText(QStringLiteral("100000"));
  }
  UpdateControls();
  UpdateDomainsTitle();
}

// ToInteger gives nullopt for text such as "abc", which is reported as not a number. "-5" is
// refused with the greater-than-0 message, and so is "0" when allowZero is false. "250" becomes
// 250.
std::optional<uint64_t> TListBuildFrame::NumberOf(const QLineEdit* box, bool allowZero, bool interactive) {
  const std::optional<int64_t> number = ToInteger(box->text());
  if (!number) {
    ReportStartError({}, NotANumberText(box->text()), interactive);
    return std::nullopt;
  }
  if (*number < 0 || (*number == 0 && !allowZero)) {
    ReportStartError({}, tr("Please, enter a number greater than 0."), interactive);
    return std::nullopt;
  }
  return static_cast<uint64_t>(*number);
}

// The numbers are checked before the base Start, so a bad range or split refuses the run before
// any file checks. When a box is unticked its value stays 0, which means no range limit and no
// splitting.
bool TListBuildFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  uint64_t from = 0, to = 0, split = 0;
  if (ui_->chkRange->isChecked()) {
    // 0 at either end: no limit there.
    const auto a = NumberOf(ui_->txtRangeFrom, true, interactive);
    if (!a) return false;
    const auto b = NumberOf(ui_->txtRangeTo, true, interactive);
    if (!b) return false;
    from = *a;
    to = *b;
  }
  if (ui_->chkSplit->isChecked()) {
    const auto m = NumberOf(ui_->txtSplitLinesCount, false, interactive);
    if (!m) return false;
    split = *m;
  }
  // The engine is filled only after the base Start has accepted the page; a missing engine refuses
  // the run too.
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  TBuildListSettings& settings = engine->ListBuild;
  // The username file list is rebuilt on every start. The first input file is always its first
  // entry, each with its own output-column tick.
  settings.UserNameFiles.clear();
  settings.UserNameFiles.push_back({PathOf(GetInputFileName()), ui_->chkOutputColumn1->isChecked()});
  // Only the extra files that are ticked and named take part.
  const QString second = GetInputFile2Name();
  if (!second.isEmpty())
    settings.UserNameFiles.push_back({PathOf(second), ui_->chkOutputColumn2->isChecked()});
  const QString third = GetInputFile3Name();
  if (!third.isEmpty()) settings.UserNameFiles.push_back({PathOf(third), ui_->chkOutputColumn3->isChecked()});
  // The engine receives only the ticked domains, in the list's order.
  settings.Domains.clear();
  settings.Domains = ui_->boxDomains->CheckedEntries();
  settings.RangeFrom = from;
  settings.RangeTo = to;
  settings.SplitLines = split;
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->MultiColumn = ui_->chkMultiColumnSupport->isChecked();
  // The engine pointer is captured by value, and BuildList then runs with the worker and owner
  // that StartAction supplies.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->BuildList(worker, owner); });
  return true;
}

}  // namespace brenvik
