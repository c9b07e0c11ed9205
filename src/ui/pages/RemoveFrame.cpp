// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/RemoveFrame.h"

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "engine/io/NamePattern.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_RemoveFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// Builds the catalogue entry for this page; it belongs to the Core Tools group.
TFrameClass TRemoveFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Remove Addresses";
  frameClass.Caption = [] { return T(cRemoveAddresses); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_DEL_ADDR_BOOK";
  frameClass.Description = [] { return T(cRemoveAddressesTooltip); };
  frameClass.HelpPage = "HTMLPage10.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TRemoveFrame(owner); };
  return frameClass;
}

TRemoveFrame::TRemoveFrame(QWidget* parent)
    : TMasterListFrame(parent), ui_(std::make_unique<Ui::RemoveFrame>()) {
  setObjectName(QStringLiteral("RemoveFrame"));
  // The page's controls are built into their own widget, and SetPageArea places it with the
  // captions for the input list and the output.
  auto* area = new QWidget(this);
  ui_->setupUi(area);
  SetPageArea(area, tr("Files Containing Addresses To Remove"),
              tr("New Master List Minus Addresses Removed From The Old Master List"));
  SetMasterBox(ui_->txtMasterFileName, ui_->lblMasterFileSize, ui_->btnMasterFile);
  // The reject file box gets no checkbox, unlike the suppression boxes on other pages.
  Properties.RemovedFile.Edit = ui_->txtRejectFileName;
  Properties.RemovedFile.SizeLabel = ui_->lblRejectFileSize;
  WireNameBox(Properties.RemovedFile, ui_->btnRejectFile);
  connect(utilityUi_->txtOutputFileName, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });

  // The lambda below captures this reference to the filter list so it can recognise that list
  // among the lists being pasted into.
  TListView& filters = Filters().List();
  WireListView(filters);
  // Pasting into the domain list adds only entries not listed yet.
  Events.OnBeforePasteItems = [&filters](TListView& list, bool&, bool& unique) {
    // Only a paste into the domain list is forced to be unique; a paste into any other list keeps
    // the flag it was given.
    if (&list == &filters) unique = true;
  };

  // Ticking sort-by-domain clears all four digest boxes, since digests have no domain order;
  // unticking it changes nothing.
  connect(ui_->chkSortByDomain, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) return;
    for (QCheckBox* box : {ui_->chkMD5, ui_->chkSHA1, ui_->chkSHA256, ui_->chkSHA512}) box->setChecked(false);
  });
  // Each digest box passes its own pointer, so DigestToggled knows which box to leave ticked.
  for (QCheckBox* box : {ui_->chkMD5, ui_->chkSHA1, ui_->chkSHA256, ui_->chkSHA512})
    connect(box, &QCheckBox::toggled, this, [this, box](bool on) { DigestToggled(box, on); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
}

TRemoveFrame::~TRemoveFrame() = default;

QString TRemoveFrame::GetCaption() const {
  return T(cRemoveAddresses);
}
QString TRemoveFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TRemoveFrame::GetDescription() const {
  return T(cRemoveAddressesTooltip);
}

TFilterListBox& TRemoveFrame::Filters() const {
  return *ui_->boxFilters;
}

void TRemoveFrame::DigestToggled(QAbstractButton* box, bool on) {
  // One digest type at a time, and digests have no domain order.
  if (!on) return;
  // Clearing the other boxes emits toggled(false) for them, and those handlers return at once, so
  // the clearing does not cascade.
  ui_->chkSortByDomain->setChecked(false);
  for (QCheckBox* other : {ui_->chkMD5, ui_->chkSHA1, ui_->chkSHA256, ui_->chkSHA512})
    if (other != box) other->setChecked(false);
}

int TRemoveFrame::DigestType() const {
  // Checked in the order MD5, SHA1, SHA256, SHA512, so if a loaded state has several boxes ticked,
  // the first in this order wins.
  if (ui_->chkMD5->isChecked()) return keyMD5;
  if (ui_->chkSHA1->isChecked()) return keySHA1;
  if (ui_->chkSHA256->isChecked()) return keySHA256;
  if (ui_->chkSHA512->isChecked()) return keySHA512;
  return keyNone;
}

void TRemoveFrame::UpdateStartEnabled() {
  // The start rule here does not use the utility template's rule: it needs a master name, a
  // non-blank output name and at least one input file taking part.
  SetStartEnabled(!GetMasterFileName().isEmpty() &&
                  !utilityUi_->txtOutputFileName->text().trimmed().isEmpty() &&
                  !utilityUi_->lvInputFiles->TakingPart().isEmpty());
}

std::vector<TPersistedControl> TRemoveFrame::PersistedControls() const {
  // The full list is written out here instead of extending the base list; it includes the master,
  // filter and digest controls.
  return {{"lvInputFiles", TControlKind::ListView},
          {"chkSortInputFiles", TControlKind::CheckBox},
          {"txtMasterFileName", TControlKind::Edit},
          {"chkSortMasterFile", TControlKind::CheckBox},
          {"txtOutputFileName", TControlKind::Edit},
          {"chkRemoveAlso", TControlKind::CheckBox},
          {"lvFilters", TControlKind::ListView},
          {"chkSortByDomain", TControlKind::CheckBox},
          {"chkMultiColumnSupport", TControlKind::CheckBox},
          {"txtRejectFileName", TControlKind::Edit},
          {"chkMD5", TControlKind::CheckBox},
          {"chkSHA1", TControlKind::CheckBox},
          {"chkSHA256", TControlKind::CheckBox},
          {"chkSHA512", TControlKind::CheckBox},
          {"chkLowerCaseBeforeHashing", TControlKind::CheckBox}};
}

void TRemoveFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TMasterListFrame::LoadState(section, lines, found);
  // With no saved section, the page falls back to its defaults: sorting and domain removal ticked,
  // no digest, and the filter list refilled from kDefaultListName in the program's directory, if
  // that file exists.
  if (!found) {
    ui_->chkSortInputFiles->setChecked(true);
    ui_->chkSortMasterFile->setChecked(true);
    ui_->chkRemoveAlso->setChecked(true);
    ui_->chkSortByDomain->setChecked(false);
    ui_->chkMultiColumnSupport->setChecked(false);
    for (QCheckBox* box :
         {ui_->chkMD5, ui_->chkSHA1, ui_->chkSHA256, ui_->chkSHA512, ui_->chkLowerCaseBeforeHashing})
      box->setChecked(false);
    // The list is emptied first, so AddMissing leaves only the entries of the default file, each
    // listed once.
    Filters().RemoveAll();
    const TFileName defaults = ProgramDir() / kDefaultListName;
    if (FileExists(defaults)) {
      QStringList entries;
      for (const auto& entry : LoadListFile(defaults.string())) entries << Q(entry);
      Filters().AddMissing(entries);
    }
  }
  // Runs in both cases, saved or default, so the Start button matches the state that was loaded.
  CheckStartEnabled();
}

bool TRemoveFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TMasterListFrame::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  engine->MasterFile = MasterFileName();
  engine->RemovedFile = PathOf(GetRemovedFileName());
  engine->SortInputFiles = ui_->chkSortInputFiles->isChecked();
  engine->SortMasterFile = ui_->chkSortMasterFile->isChecked();
  engine->SortByDomain = ui_->chkSortByDomain->isChecked();
  engine->MultiColumn = ui_->chkMultiColumnSupport->isChecked();
  // Duplicate handling is fixed for this operation: the mode is 1 and duplicate counting is 0,
  // whatever other pages set.
  engine->DuplicateMode = 1;
  engine->CountDuplicatesMode = 0;
  engine->DigestType = DigestType();
  engine->LowerCaseBeforeHashing = ui_->chkLowerCaseBeforeHashing->isChecked();
  // Only the checked filter entries become domain endings, and only while chkRemoveAlso is ticked.
  // Otherwise the endings are cleared, so the engine gets none.
  if (ui_->chkRemoveAlso->isChecked())
    engine->DomainEndings.Set(Filters().CheckedEntries());
  else
    engine->DomainEndings.Clear();
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->RemoveAddresses(worker, owner); });
  return true;
}

}  // namespace brenvik
