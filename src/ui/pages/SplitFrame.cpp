// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/SplitFrame.h"

#include <QFileInfo>

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "lang/LangTexts.h"
#include "lang/Quantities.h"
#include "ui/QtText.h"
#include "ui_SplitFrame.h"

namespace brenvik {

using namespace qtext;

namespace {

// A whole positive number from a box, or 0.
uint64_t CountOf(const QLineEdit* edit) {
  // The text is trimmed before parsing. Text that does not parse gives 0, the same as "0" itself,
  // so Start refuses both.
  bool ok = false;
  const qulonglong value = edit->text().trimmed().toULongLong(&ok);
  return ok ? value : 0;
}
}  // namespace

// Registration record for the Split File page. The text lambdas are evaluated when called, and
// Create constructs the frame.
TFrameClass TSplitFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Split File";
  frameClass.Caption = [] { return T(cSplitFile); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_SPLIT_DOCUMENT";
  frameClass.Description = [] { return T(cSplitFileTooltip); };
  frameClass.HelpPage = "HTMLPage16.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TSplitFrame(owner); };
  return frameClass;
}

TSplitFrame::TSplitFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::SplitFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("SplitFrame"));
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  // The output name is a pattern for the parts, not a file of its own: it is not an output role
  // of the template (no replace question), and a name chosen with "..." gets its counter.
  outputBox_.Edit = ui_->txtOutputFileName;
  outputBox_.DialogTitle = tr("Open Output File");
  outputBox_.SaveDialog = true;
  WireNameBox(outputBox_, ui_->btnOutputFile);
  // This handler is connected after WireNameBox, so Qt runs it after any clicked handler
  // WireNameBox connected to the same button. On every click with non-blank text, the name is
  // rewritten by CounterName.
  connect(ui_->btnOutputFile, &QAbstractButton::clicked, this, [this] {
    const QString name = ui_->txtOutputFileName->text().trimmed();
    if (!name.isEmpty()) ui_->txtOutputFileName->setText(CounterName(name));
  });
  // Edits to the name and count boxes re-run the start check. The mode radios and the random tick
  // re-run UpdateModeControls, which ends with the same check.
  for (QLineEdit* edit : {ui_->txtOutputFileName, ui_->txtNumberOfAddresses, ui_->txtNumberOfAddresses1,
                          ui_->txtNumberOfAddresses2, ui_->txtNumberOfFiles})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui_->rbNumberOfAddresses),
                                  static_cast<QAbstractButton*>(ui_->rbNumberOfFiles),
                                  static_cast<QAbstractButton*>(ui_->chkRandomNumberOfAddresses)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateModeControls(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  // When a run ends, the created parts are listed with their sizes.
  Events.OnEndProcess = [this] { ShowResults(); };
  UpdateModeControls();
}

TSplitFrame::~TSplitFrame() = default;

QString TSplitFrame::GetCaption() const {
  return T(cSplitFile);
}
QString TSplitFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TSplitFrame::GetDescription() const {
  return T(cSplitFileTooltip);
}

QString TSplitFrame::CounterName(const QString& name) {
  // CutSplitName splits the path into directory, base, counter and extension parts. The name is
  // rebuilt as Dir/(Base + Counter + Ext).
  TMailListUtils::TSplitName cut = TMailListUtils::CutSplitName(PathOf(name));
  return QString::fromStdString((cut.Dir / (cut.Base + cut.Counter + cut.Ext)).string());
}

void TSplitFrame::UpdateModeControls() {
  // The random tick swaps the single count box for the "between ... and" pair. The lines radio
  // enables all line-count boxes; files mode enables only the file count.
  const bool lines = ui_->rbNumberOfAddresses->isChecked();
  const bool random = ui_->chkRandomNumberOfAddresses->isChecked();
  ui_->txtNumberOfAddresses->setVisible(!random);
  for (QWidget* widget :
       {static_cast<QWidget*>(ui_->lblBetween), static_cast<QWidget*>(ui_->txtNumberOfAddresses1),
        static_cast<QWidget*>(ui_->lblAnd), static_cast<QWidget*>(ui_->txtNumberOfAddresses2)})
    widget->setVisible(random);
  ui_->txtNumberOfAddresses->setEnabled(lines);
  ui_->chkRandomNumberOfAddresses->setEnabled(lines);
  ui_->txtNumberOfAddresses1->setEnabled(lines);
  ui_->txtNumberOfAddresses2->setEnabled(lines);
  ui_->txtNumberOfFiles->setEnabled(!lines);
  CheckStartEnabled();
}

void TSplitFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  bool counts;
  // Only the boxes of the active mode must be non-blank: the file count, both random bounds, or
  // the single line count.
  if (ui_->rbNumberOfFiles->isChecked())
    counts = filled(ui_->txtNumberOfFiles);
  else if (ui_->chkRandomNumberOfAddresses->isChecked())
    counts = filled(ui_->txtNumberOfAddresses1) && filled(ui_->txtNumberOfAddresses2);
  else
    counts = filled(ui_->txtNumberOfAddresses);
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(ui_->txtOutputFileName) && counts);
}

std::vector<TPersistedControl> TSplitFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},
          {"txtOutputFileName", TControlKind::Edit},
          {"rbNumberOfAddresses", TControlKind::RadioButton},
          {"txtNumberOfAddresses", TControlKind::Edit},
          {"rbNumberOfFiles", TControlKind::RadioButton},
          {"txtNumberOfFiles", TControlKind::Edit},
          {"chkRandomNumberOfAddresses", TControlKind::CheckBox},
          {"txtNumberOfAddresses1", TControlKind::Edit},
          {"txtNumberOfAddresses2", TControlKind::Edit},
          {"chkPreserveHeaderRow", TControlKind::CheckBox}};
}

void TSplitFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  // First use: 1000 lines per part, a random range of 1000 to 1100, or 3 parts.
  if (!found) {
    ui_->txtNumberOfAddresses->setText(QStringLiteral("1000"));
    ui_->txtNumberOfAddresses1->setText(QStringLiteral("1000"));
    ui_->txtNumberOfAddresses2->setText(QStringLiteral("1100"));
    ui_->txtNumberOfFiles->setText(QStringLiteral("3"));
  }
  // This runs after loading so that visibility and enabled states match the loaded radios and
  // tick.
  UpdateModeControls();
}

bool TSplitFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  const bool lines = ui_->rbNumberOfAddresses->isChecked();
  const bool random = ui_->chkRandomNumberOfAddresses->isChecked();
  // Without the random tick, both bounds come from the single box, so "500" gives low = high =
  // 500. With it, "1000" and "1100" give 1000 and 1100.
  const uint64_t low = CountOf(random ? ui_->txtNumberOfAddresses1 : ui_->txtNumberOfAddresses);
  const uint64_t high = CountOf(random ? ui_->txtNumberOfAddresses2 : ui_->txtNumberOfAddresses);
  const uint64_t parts = CountOf(ui_->txtNumberOfFiles);
  // Only the active mode's numbers must be above 0. The inactive ones are still passed to the
  // engine as they parse.
  if (lines ? (low == 0 || high == 0) : parts == 0) {
    ReportStartError({}, tr("Please, enter a number greater than 0."), interactive);
    return false;
  }
  engine->InputFile = PathOf(GetInputFileName());
  // The output name is expanded as a name pattern before it is set as the split output.
  engine->SetSplitOutput(PathOf(ExpandNamePattern(ui_->txtOutputFileName->text().trimmed())));
  // SplitMode is 0 for a count of lines per part and 1 for a count of parts.
  engine->SplitMode = lines ? 0 : 1;
  engine->SplitMin = low;
  engine->SplitMax = high;
  engine->SplitParts = parts;
  engine->PreserveHeader = ui_->chkPreserveHeaderRow->isChecked();
  // The previous results and the total title are cleared before the run starts.
  ui_->lvResultFiles->clear();
  ui_->grpResult->setTitle(tr("Result File(s)"));
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->SplitFile(worker, owner); });
  return true;
}

void TSplitFrame::ShowResults() {
  const TMailListUtils* engine = EngineObject();
  if (!engine) return;
  ui_->lvResultFiles->clear();
  uint64_t total = 0;
  for (const auto& name : engine->ResultFiles) {
    uint64_t size = 0;
    // A part that is missing counts as 0 bytes, and an exception from FileSize is swallowed the
    // same way, so one bad file still leaves a full list.
    try {
      size = FileExists(name) ? FileSize(name) : 0;
    } catch (const std::exception&) {
    }
    total += size;
    auto* item = new QTreeWidgetItem(ui_->lvResultFiles);
    item->setText(0, QString::fromStdString(name.string()));
    item->setText(1, QString::fromStdString(FormatSize(size)));
  }
  // The group title becomes the translated total label, followed by ": " and the formatted sum of
  // all part sizes.
  ui_->grpResult->setTitle(T(cTotal) + QStringLiteral(": ") + QString::fromStdString(FormatSize(total)));
}

}  // namespace brenvik
