// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/SeedFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/NumberText.h"
#include "ui/QtText.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_SeedFrame.h"

namespace brenvik {

using namespace qtext;

// Fills the registration record for this page. Caption, group and description are lambdas, so the
// translated text is looked up each time they are called rather than once here. Create builds a
// new TSeedFrame under the given owner.
TFrameClass TSeedFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Seed Addresses";
  frameClass.Caption = [] { return T(cSeedAddresses); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_SYRINGE_ADDR_BOOK";
  frameClass.Description = [] { return T(cSeedAddressesTooltip); };
  frameClass.HelpPage = "HTMLPage15.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TSeedFrame(owner); };
  return frameClass;
}

TSeedFrame::TSeedFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::SeedFrame>()) {
  // setupUi has to run first, because every line below reaches the widgets through ui_.
  ui_->setupUi(this);
  setObjectName(QStringLiteral("SeedFrame"));
  // Binding the edits and size labels to the template's input and output roles lets the template
  // read the file names and show their sizes. WireNameBox hooks up the matching browse buttons.
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  // The shared list box under this page's control names; every seed is inserted, so the list
  // has no ticks.
  TListView& seeds = ui_->boxAddresses->List();
  seeds.setObjectName(QStringLiteral("lvAddresses"));
  seeds.setHeaderLabels({tr("Address")});
  seeds.SetShowCheckBoxes(false);
  // The filter box's own edit is renamed so that it goes by this page's control name.
  ui_->boxAddresses->findChild<QLineEdit*>(QStringLiteral("txtAddFilter"))
      ->setObjectName(QStringLiteral("txtAddAddress"));
  // A change to the seed list or to the seed number can change whether Start is allowed, so both
  // re-run the template's start check.
  connect(ui_->boxAddresses, &TFilterListBox::Changed, this, [this] { CheckStartEnabled(); });
  connect(ui_->txtSeedNumber, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // The template's start check calls this hook, which routes to UpdateStartEnabled. The call just
  // below sets the button's first state.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  CheckStartEnabled();
}

TSeedFrame::~TSeedFrame() = default;

QString TSeedFrame::GetCaption() const {
  return T(cSeedAddresses);
}
QString TSeedFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TSeedFrame::GetDescription() const {
  return T(cSeedAddressesTooltip);
}

void TSeedFrame::UpdateStartEnabled() {
  // Text is trimmed before the test, so a box holding only spaces counts as empty.
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  // Start needs three non-blank boxes and at least one listed seed. Whether the seed number is a
  // valid number is checked only in Start.
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(ui_->txtOutputFileName) &&
                  filled(ui_->txtSeedNumber) && ui_->boxAddresses->List().Count() > 0);
}

// Each entry pairs a widget object name with its kind for saving and loading. The names must match
// the names set on the widgets, such as lvAddresses above.
std::vector<TPersistedControl> TSeedFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},
          {"txtOutputFileName", TControlKind::Edit},
          {"lvAddresses", TControlKind::ListView},
          {"cmbSeedCriterion", TControlKind::ComboBox},
          {"txtSeedNumber", TControlKind::Edit}};
}

void TSeedFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  // No saved section for this page means first use: select the first criterion and seed every 10.
  if (!found) {
    ui_->cmbSeedCriterion->setCurrentIndex(0);
    ui_->txtSeedNumber->setText(QStringLiteral("10"));
  }
  CheckStartEnabled();
}

bool TSeedFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // The number is validated before the template's Start, so a bad value stops the run before
  // anything is launched. For example, "abc" gets the not-a-number message, while "0" or "-5" gets
  // the greater-than-0 message.
  const std::optional<int64_t> number = ToInteger(ui_->txtSeedNumber->text());
  if (!number) {
    ReportStartError({}, NotANumberText(ui_->txtSeedNumber->text()), interactive);
    return false;
  }
  if (*number <= 0) {
    ReportStartError({}, tr("Please, enter a number greater than 0."), interactive);
    return false;
  }
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  engine->InputFile = PathOf(GetInputFileName());
  engine->OutputFile = PathOf(GetOutputFileName());
  // currentIndex is -1 when nothing is selected; max clamps that to criterion 0.
  engine->Seed.Criterion = static_cast<uint8_t>(std::max(ui_->cmbSeedCriterion->currentIndex(), 0));
  engine->Seed.Number = static_cast<uint64_t>(*number);
  // The list is cleared first so that seeds from an earlier run are not kept. Each entry is then
  // appended with a CRLF ending, so "a@x" and "b@y" become "a@x\r\nb@y\r\n".
  engine->Seed.SeedList.clear();
  for (const std::string& seed : ui_->boxAddresses->CheckedEntries()) engine->Seed.SeedList += seed + "\r\n";
  // The engine pointer is captured by value; SeedAddresses then runs with the worker thread and
  // owner that StartAction supplies.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->SeedAddresses(worker, owner); });
  return true;
}

}  // namespace brenvik
