// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/SampleFrame.h"

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "listops/SampleSelector.h"
#include "ui/NumberText.h"
#include "ui/QtText.h"
#include "ui_SampleFrame.h"

namespace brenvik {

using namespace qtext;

// Builds the catalogue entry for this page in the Core Tools group.
TFrameClass TSampleFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Make Sample";
  frameClass.Caption = [] { return T(cMakeSample); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_COMPOSE_MAIL";
  frameClass.Description = [] { return T(cMakeSampleTooltip); };
  frameClass.HelpPage = "HTMLPage13.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TSampleFrame(owner); };
  return frameClass;
}

TSampleFrame::TSampleFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::SampleFrame>()) {
  // The generated form is set up directly on this page rather than inside an options area.
  ui_->setupUi(this);
  setObjectName(QStringLiteral("SampleFrame"));
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(ui_->rbSelectEvery), static_cast<QAbstractButton*>(ui_->rbRandom),
        static_cast<QAbstractButton*>(ui_->rbConsecutiveBlock)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateModeControls(); });
  // Only the three number boxes affect the start rule; the start address boxes are checked when
  // Start runs.
  for (QLineEdit* edit : {ui_->txtEvery, ui_->txtRandom, ui_->txtConsecutiveBlock})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  UpdateModeControls();
}

TSampleFrame::~TSampleFrame() = default;

QString TSampleFrame::GetCaption() const {
  return T(cMakeSample);
}
QString TSampleFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TSampleFrame::GetDescription() const {
  return T(cMakeSampleTooltip);
}

// Maps the radio buttons to the engine's sample modes: 0 every Nth, 1 random, 2 consecutive block.
// With no button ticked, the result is 0.
int TSampleFrame::Mode() const {
  if (ui_->rbRandom->isChecked()) return 1;
  if (ui_->rbConsecutiveBlock->isChecked()) return 2;
  return 0;
}

// Enables only the boxes of the chosen mode. Random has no start address box, so in mode 1 both
// address boxes are disabled.
void TSampleFrame::UpdateModeControls() {
  const int mode = Mode();
  ui_->txtEvery->setEnabled(mode == 0);
  ui_->txtEveryStartAddress->setEnabled(mode == 0);
  ui_->txtRandom->setEnabled(mode == 1);
  ui_->txtConsecutiveBlock->setEnabled(mode == 2);
  ui_->txtConsecutiveBlockAddress->setEnabled(mode == 2);
  CheckStartEnabled();
}

void TSampleFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  // Picks the number box of the current mode. Only whether it is filled matters here; text such as
  // "abc" still enables Start, and Start then rejects it.
  const QLineEdit* number = Mode() == 0   ? ui_->txtEvery
                            : Mode() == 1 ? ui_->txtRandom
                                          : ui_->txtConsecutiveBlock;
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(ui_->txtOutputFileName) && filled(number));
}

std::vector<TPersistedControl> TSampleFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},
          {"txtOutputFileName", TControlKind::Edit},
          {"rbSelectEvery", TControlKind::RadioButton},
          {"txtEvery", TControlKind::Edit},
          {"txtEveryStartAddress", TControlKind::Edit},
          {"rbRandom", TControlKind::RadioButton},
          {"txtRandom", TControlKind::Edit},
          {"rbConsecutiveBlock", TControlKind::RadioButton},
          {"txtConsecutiveBlock", TControlKind::Edit},
          {"txtConsecutiveBlockAddress", TControlKind::Edit},
          {"chkMultiColumnSupport", TControlKind::CheckBox}};
}

void TSampleFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  if (!found) {
    // Defaults when no saved state exists: every 10th line, and 1000 for both the random and the
    // block size.
    ui_->rbSelectEvery->setChecked(true);
    ui_->txtEvery->setText(QStringLiteral("10"));
    ui_->txtRandom->setText(QStringLiteral("1000"));
    ui_->txtConsecutiveBlock->setText(QStringLiteral("1000"));
  }
  // Runs after loading either way, because a restored radio tick may emit no toggled signal and
  // the enabled boxes would otherwise not follow it.
  UpdateModeControls();
}

// All checks of the typed values run before the base Start, so a bad number or start address is
// reported without the base Start running.
bool TSampleFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  const int mode = Mode();
  const QLineEdit* numberBox = mode == 0   ? ui_->txtEvery
                               : mode == 1 ? ui_->txtRandom
                                           : ui_->txtConsecutiveBlock;
  const std::optional<int64_t> number = ToInteger(numberBox->text());
  if (!number) {
    ReportStartError({}, NotANumberText(numberBox->text()), interactive);
    return false;
  }
  // Zero and negative numbers are rejected; for example "0" parses but stops here.
  if (*number <= 0) {
    ReportStartError({}, tr("Please, enter a number greater than 0."), interactive);
    return false;
  }
  const QLineEdit* startBox = mode == 0 ? ui_->txtEveryStartAddress : ui_->txtConsecutiveBlockAddress;
  // Random mode takes no start address, so its start is the empty string.
  const std::string start = mode == 1 ? std::string() : U(startBox->text().trimmed());
  try {
    // Parse is used only to check the start text: the parsed value is not kept, and its error
    // message is shown as the start error.
    TSampleStart::Parse(start);
  } catch (const EBrenvikError& error) {
    ReportStartError({}, Q(error.what()), interactive);
    return false;
  }
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // A missing engine ends Start without any message, unlike the checks above.
  if (!engine) return false;
  engine->InputFile = PathOf(GetInputFileName());
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->MultiColumn = ui_->chkMultiColumnSupport->isChecked();
  engine->Sample.Mode = static_cast<uint8_t>(mode);
  // The same number goes into both Every and Size, and the mode decides which of them the sampling
  // uses. For example, mode 2 with "500" gives Mode 2, Every 500 and Size 500.
  engine->Sample.Every = static_cast<uint64_t>(*number);
  engine->Sample.Size = static_cast<uint64_t>(*number);
  engine->Sample.Start = start;
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->MakeSample(worker, owner); });
  return true;
}

}  // namespace brenvik
