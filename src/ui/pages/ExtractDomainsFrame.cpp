// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/ExtractDomainsFrame.h"

#include "cleaning/DomainTables.h"
#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmReferenceList.h"
#include "ui/run/Prompter.h"
#include "ui_ExtractDomainsFrame.h"

namespace brenvik {

using namespace qtext;

// The caption, group and description are lambdas, so each call looks the text up in the current
// language. Create builds the page on the owner it is given.
TFrameClass TExtractDomainsFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Extract Domains";
  frameClass.Caption = [] { return T(cExtractDomains); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_DOMAIN_SEARCH";
  frameClass.Description = [] { return T(cExtractDomainsTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TExtractDomainsFrame(owner); };
  return frameClass;
}

TExtractDomainsFrame::TExtractDomainsFrame(QWidget* parent)
    : TExtractItemsFrame(parent), ui_(std::make_unique<Ui::ExtractDomainsFrame>()) {
  setObjectName(QStringLiteral("ExtractDomainsFrame"));
  // The form is set up on a separate widget. SetOptions places that widget below the output box
  // and wires the form's two sort check boxes into the shared enabling rule.
  auto* options = new QWidget(this);
  ui_->setupUi(options);
  SetOptions(options, ui_->chkSort, ui_->chkRemoveDuplicates);
  // The list kind is passed to EditList as an int and cast back to TReferenceList there.
  connect(ui_->btnEditTopLevelDomains, &QPushButton::clicked, this,
          [this] { EditList(static_cast<int>(TReferenceList::TopLevelDomains)); });
  connect(ui_->btnEditDomainSuffixList, &QPushButton::clicked, this,
          [this] { EditList(static_cast<int>(TReferenceList::DomainSuffixes)); });
}

TExtractDomainsFrame::~TExtractDomainsFrame() = default;

QString TExtractDomainsFrame::GetCaption() const {
  return T(cExtractDomains);
}
QString TExtractDomainsFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TExtractDomainsFrame::GetDescription() const {
  return T(cExtractDomainsTooltip);
}

std::vector<TPersistedControl> TExtractDomainsFrame::PersistedControls() const {
  auto controls = TExtractItemsFrame::PersistedControls();
  controls.insert(controls.end(), {{"chkEmailDomainsOnly", TControlKind::CheckBox},
                                   {"chkSuppressWww", TControlKind::CheckBox},
                                   {"chkSplitBySuffix", TControlKind::CheckBox}});
  return controls;
}

// Nothing is written here. The dialog gets the loaded entries and the path of the user copy.
void TExtractDomainsFrame::EditList(int kindValue) {
  const auto kind = static_cast<TReferenceList>(kindValue);
  // The user copy is read again: it may have been changed outside the program.
  std::vector<std::string> list;
  try {
    list = LoadReferenceList(kind, ProgramDir());
  } catch (const std::exception& ex) {
    // When the list cannot be loaded, the error text is shown under the page caption and no editor
    // opens.
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(),
                       QString::fromStdString(ExceptionText(ex)));
    return;
  }
  const auto file = ReferenceListPath(kind, ProgramDir());
  // Any kind other than TopLevelDomains opens the domain-suffix editor.
  if (kind == TReferenceList::TopLevelDomains) {
    TFrmTopLevelDomains dialog(list, file, this);
    dialog.exec();
  } else {
    TFrmDomainSuffixList dialog(list, file, this);
    dialog.exec();
  }
}

bool TExtractDomainsFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  TMailListUtils* engine = PrepareStart(thread, inThread, interactive);
  if (!engine) return false;
  // PrepareStart has just reset Extract to defaults and set the sort fields, so these three domain
  // flags go on top of that reset and are not lost.
  engine->Extract.EmailDomainsOnly = ui_->chkEmailDomainsOnly->isChecked();
  engine->Extract.SuppressWww = ui_->chkSuppressWww->isChecked();
  engine->Extract.SplitBySuffix = ui_->chkSplitBySuffix->isChecked();
  // Both lists are read again before every start (the user may have edited them).
  try {
    TDomainTables& tables = engine->Recognition.DomainTables;
    // The top-level list is loaded and set first. If it loads but the suffix list then throws, the
    // engine keeps the new top-level list while the start is refused.
    tables.SetTopLevelDomains(LoadReferenceList(TReferenceList::TopLevelDomains, ProgramDir()));
    tables.SetDomainSuffixes(LoadReferenceList(TReferenceList::DomainSuffixes, ProgramDir()));
  } catch (const std::exception& ex) {
    // A failed load is reported through ReportStartError and returns false, so no run begins with
    // half-read tables.
    ReportStartError({}, QString::fromStdString(ExceptionText(ex)), interactive);
    return false;
  }
  // The engine pointer is captured, so the worker runs ExtractDomains on the same engine the
  // settings were written to.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->ExtractDomains(worker, owner); });
  return true;
}

}  // namespace brenvik
