// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/ExtractIPsFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui_ExtractIPsFrame.h"

namespace brenvik {

using namespace qtext;

// This is the same registration pattern as the other pages: the text comes from lambdas read in
// the current language, and Create builds the page on the given owner.
TFrameClass TExtractIPsFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Extract IPs";
  frameClass.Caption = [] { return T(cExtractIPs); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_IP_SEARCH";
  frameClass.Description = [] { return T(cExtractIPsTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TExtractIPsFrame(owner); };
  return frameClass;
}

TExtractIPsFrame::TExtractIPsFrame(QWidget* parent)
    : TExtractItemsFrame(parent), ui_(std::make_unique<Ui::ExtractIPsFrame>()) {
  setObjectName(QStringLiteral("ExtractIPsFrame"));
  // The form lives on its own widget. SetOptions adds it below the output box and links Remove
  // Duplicates to Sort.
  auto* options = new QWidget(this);
  ui_->setupUi(options);
  SetOptions(options, ui_->chkSort, ui_->chkRemoveDuplicates);
}

TExtractIPsFrame::~TExtractIPsFrame() = default;

QString TExtractIPsFrame::GetCaption() const {
  return T(cExtractIPs);
}
QString TExtractIPsFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TExtractIPsFrame::GetDescription() const {
  return T(cExtractIPsTooltip);
}

// The base entries come first and chkFirstIpOnly is appended, so this page saves everything the
// shared extract page saves plus its one option.
std::vector<TPersistedControl> TExtractIPsFrame::PersistedControls() const {
  auto controls = TExtractItemsFrame::PersistedControls();
  controls.push_back({"chkFirstIpOnly", TControlKind::CheckBox});
  return controls;
}

// A null engine from PrepareStart means the error was already reported, so this returns false
// without another message.
bool TExtractIPsFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  TMailListUtils* engine = PrepareStart(thread, inThread, interactive);
  if (!engine) return false;
  // This is set after PrepareStart reset Extract; setting it earlier would be wiped out.
  engine->Extract.FirstIpOnly = ui_->chkFirstIpOnly->isChecked();
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->ExtractIPs(worker, owner); });
  return true;
}

}  // namespace brenvik
