// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/NewCountFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// Builds the catalogue entry for this page: the caption, group and description are lambdas so they
// read the current language texts each time they are called, and CanBeTask is false to match the
// page's own CanBeTask override.
TFrameClass TNewCountFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "New Count Addresses";
  frameClass.Caption = [] { return T(cNewCountAddresses); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_CALCULATOR";
  frameClass.Description = [] { return T(cNewCountAddressesTooltip); };
  frameClass.HelpPage = "HTMLPage17.htm";
  frameClass.CanBeTask = false;
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TNewCountFrame(owner); };
  return frameClass;
}

TNewCountFrame::TNewCountFrame(QWidget* parent) : TCountFrameBase(parent) {
  setObjectName(QStringLiteral("NewCountFrame"));
  // The output name is part of the start rule, so each edit of it has to run the start check
  // again.
  connect(utilityUi_->txtOutputFileName, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // Start is allowed only when the shared count rule holds and the output name is not blank after
  // trimming, so a name of only spaces keeps Start disabled.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) {
    SetStartEnabled(CountStartEnabled() && !utilityUi_->txtOutputFileName->text().trimmed().isEmpty());
  };
}

TNewCountFrame::~TNewCountFrame() = default;

QString TNewCountFrame::GetCaption() const {
  return T(cNewCountAddresses);
}
QString TNewCountFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TNewCountFrame::GetDescription() const {
  return T(cNewCountAddressesTooltip);
}

std::vector<TPersistedControl> TNewCountFrame::PersistedControls() const {
  auto controls = TCountFrameBase::PersistedControls();
  controls.push_back({"txtOutputFileName", TControlKind::Edit});
  return controls;
}

bool TNewCountFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // The base Start runs first; if it refuses, nothing is collected into the engine.
  if (!TCountFrameBase::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // A missing engine and a failed collection of count settings both lead to the same input file
  // message.
  if (!engine || !CollectCountSettings(*engine)) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  // The worker lambda captures only the engine pointer and runs CountAddressesIntoFile with the
  // worker thread and process owner it is given.
  StartAction(thread, inThread, [engine](TMLThread* worker, IProcessOwner* owner) {
    engine->CountAddressesIntoFile(worker, owner);
  });
  return true;
}

}  // namespace brenvik
