// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/SeparateFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "engine/io/NamePattern.h"
#include "lang/LangTexts.h"
#include "ui/NumberText.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmFileList.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_SeparateFrame.h"

namespace brenvik {

using namespace qtext;

// Registration record for the Separate Emails page, built the same way as on the other pages. The
// text lambdas are evaluated when called, and Create constructs the frame.
TFrameClass TSeparateFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Separate Emails";
  frameClass.Caption = [] { return T(cSeparateEmails); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_SEPARATE_LISTS";
  frameClass.Description = [] { return T(cSeparateEmailsTooltip); };
  frameClass.HelpPage = "HTMLPage14.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TSeparateFrame(owner); };
  return frameClass;
}

TSeparateFrame::TSeparateFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::SeparateFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("SeparateFrame"));
  // The up-down's edit is the packet size box users type into.
  if (auto* edit = ui_->udRandomPacketSize->findChild<QLineEdit*>())
    edit->setObjectName(QStringLiteral("txtRandomPacketSize"));
  // The shared filter list box is given the object name lvDomains, which PersistedControls uses to
  // save and restore the domain entries.
  TListView& domains = Domains().List();
  domains.setObjectName(QStringLiteral("lvDomains"));
  domains.setHeaderLabels({tr("Domain")});
  WireListView(domains);
  // Pasting into the domain list adds only entries not listed yet.
  Events.OnBeforePasteItems = [&domains](TListView& list, bool&, bool& unique) {
    if (&list == &domains) unique = true;
  };

  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  // The output file role also gets its tick box, so the template knows the file can be switched
  // off.
  Properties.OutputFile.CheckBox = ui_->chkOutputFile;
  Properties.OutputDir.Edit = ui_->txtOutputDir;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  // The output directory is wired with no button. Its browse button gets a handler of its own
  // below, which uses a directory prompt.
  WireNameBox(Properties.OutputDir, nullptr);
  connect(ui_->btnOutputDir, &QAbstractButton::clicked, this, [this] { BrowseOutputDir(); });
  connect(ui_->btnResultFiles, &QAbstractButton::clicked, this, [this] { ShowResultFiles(); });

  // Every mode radio and option tick re-runs UpdateControls. That method recomputes which controls
  // are enabled and ends with the start check.
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(ui_->rbSeparateSort),
        static_cast<QAbstractButton*>(ui_->rbSeparateRand),
        static_cast<QAbstractButton*>(ui_->rbSeparateByField),
        static_cast<QAbstractButton*>(ui_->rbRandomize), static_cast<QAbstractButton*>(ui_->chkOutputFile),
        static_cast<QAbstractButton*>(ui_->chkRandomPackets),
        static_cast<QAbstractButton*>(ui_->chkSeparateFilesForDomains),
        static_cast<QAbstractButton*>(ui_->chkSeparateFilesForAll),
        static_cast<QAbstractButton*>(ui_->chkSeparateFilesForEachCountry),
        static_cast<QAbstractButton*>(ui_->chkSeparateCount),
        static_cast<QAbstractButton*>(ui_->chkSeparateMaxEmails)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
  // GroupsRequested depends on which domains are ticked, so both list edits and item tick changes
  // re-check whether Start is allowed.
  connect(&Domains(), &TFilterListBox::Changed, this, [this] { CheckStartEnabled(); });
  connect(&domains, &QTreeWidget::itemChanged, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  // After a run ends, the created files are gathered for the result window.
  Events.OnEndProcess = [this] { CollectResults(); };
  UpdateControls();
}

TSeparateFrame::~TSeparateFrame() = default;

QString TSeparateFrame::GetCaption() const {
  return T(cSeparateEmails);
}
QString TSeparateFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TSeparateFrame::GetDescription() const {
  return T(cSeparateEmailsTooltip);
}

TFilterListBox& TSeparateFrame::Domains() const {
  return *ui_->boxDomains;
}

// rbSeparateSort is never tested directly. It is the fallback, so mode 0 is also returned when no
// radio is checked.
int TSeparateFrame::Mode() const {
  if (ui_->rbSeparateRand->isChecked()) return 1;
  if (ui_->rbSeparateByField->isChecked()) return 2;
  if (ui_->rbRandomize->isChecked()) return 3;
  return 0;
}

// For example, in mode 1 with only "separate files for domains" ticked and no domains ticked, this
// returns false, so no output directory is demanded.
bool TSeparateFrame::GroupsRequested() const {
  const int mode = Mode();
  if (mode == 3) return false;
  if (mode == 2) return true;
  // "Any domain" asks for group files too: without a directory it would be dropped silently.
  return (mode == 0 && ui_->chkSeparateFilesForAll->isChecked()) ||
         ui_->chkSeparateFilesForEachCountry->isChecked() || ui_->chkSeparateCount->isChecked() ||
         (ui_->chkSeparateFilesForDomains->isChecked() && !Domains().CheckedEntries().empty());
}

void TSeparateFrame::UpdateControls() {
  const int mode = Mode();
  // byDomain covers modes 0 and 1; groups covers every mode except 3. In mode 3 all group controls
  // are disabled, and the output file name stays enabled because !groups is true.
  const bool byDomain = mode == 0 || mode == 1;
  const bool groups = mode != 3;
  ui_->chkRemoveDuplicates->setEnabled(mode == 0);
  ui_->chkRandomizeMisc->setEnabled(mode == 1);
  ui_->txtSeparateByField->setEnabled(mode == 2);
  ui_->chkDeDup->setEnabled(mode == 2);
  ui_->chkStripURLDomain->setEnabled(mode == 2);
  ui_->chkRandomPackets->setEnabled(byDomain);
  // A number box is enabled only when its mode allows the option and the option's tick is on.
  ui_->udRandomPacketSize->setEnabled(byDomain && ui_->chkRandomPackets->isChecked());
  ui_->chkSeparateFilesForDomains->setEnabled(byDomain);
  Domains().setEnabled(byDomain && ui_->chkSeparateFilesForDomains->isChecked());
  // Every domain gets a file of its own only while sorting.
  ui_->chkSeparateFilesForAll->setEnabled(mode == 0);
  ui_->chkSeparateFilesForEachCountry->setEnabled(byDomain);
  ui_->chkSeparateCount->setEnabled(byDomain);
  ui_->txtSeparateCount->setEnabled(byDomain && ui_->chkSeparateCount->isChecked());
  ui_->chkSeparateMaxEmails->setEnabled(groups);
  ui_->txtSeparateMaxEmails->setEnabled(groups && ui_->chkSeparateMaxEmails->isChecked());
  ui_->txtOutputDir->setEnabled(groups);
  ui_->btnOutputDir->setEnabled(groups);
  ui_->txtMiscFileName->setEnabled(groups);
  ui_->chkMultiColumnSupport->setEnabled(groups);
  // Randomize Whole File always writes an output file.
  ui_->chkOutputFile->setEnabled(groups);
  ui_->txtOutputFileName->setEnabled(!groups || ui_->chkOutputFile->isChecked());
  // Enabled states feed UpdateStartEnabled, so the start check runs last.
  CheckStartEnabled();
}

void TSeparateFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  // Mode 3 always writes the output file, whatever chkOutputFile says.
  const bool outputWanted = Mode() == 3 || ui_->chkOutputFile->isChecked();
  bool enabled = filled(ui_->txtInputFileName) && (!outputWanted || filled(ui_->txtOutputFileName));
  // Runs that create group files need an output directory. Otherwise the output file must be
  // wanted: in mode 0 with the output file unticked and no group option chosen, Start stays
  // disabled because nothing would be written.
  if (Mode() != 3 && GroupsRequested())
    enabled = enabled && filled(ui_->txtOutputDir);
  else
    enabled = enabled && outputWanted;  // without groups the output file is the only result
  // The result files button tracks the last run's files, which CollectResults fills in.
  ui_->btnResultFiles->setEnabled(!resultFiles_.empty());
  SetStartEnabled(enabled);
}

void TSeparateFrame::BrowseOutputDir() {
  // The dialog opens at the current directory text. An empty result means the user cancelled, so
  // the box is left unchanged.
  const QString chosen = Prompter().DirectoryName(this, tr("Open Output Directory"),
                                                  tr("Select Output Directory"), ui_->txtOutputDir->text());
  if (!chosen.isEmpty()) ui_->txtOutputDir->setText(chosen);
}

std::vector<TPersistedControl> TSeparateFrame::PersistedControls() const {
  // Both the up-down and its inner edit are saved, under the names set in the constructor.
  return {{"txtInputFileName", TControlKind::Edit},
          {"txtOutputFileName", TControlKind::Edit},
          {"txtOutputDir", TControlKind::Edit},
          {"rbSeparateSort", TControlKind::RadioButton},
          {"chkRemoveDuplicates", TControlKind::CheckBox},
          {"rbSeparateRand", TControlKind::RadioButton},
          {"chkRandomizeMisc", TControlKind::CheckBox},
          {"rbRandomize", TControlKind::RadioButton},
          {"chkSeparateFilesForEachCountry", TControlKind::CheckBox},
          {"chkRandomPackets", TControlKind::CheckBox},
          {"txtRandomPacketSize", TControlKind::Edit},
          {"udRandomPacketSize", TControlKind::UpDown},
          {"chkSeparateFilesForDomains", TControlKind::CheckBox},
          {"chkSeparateFilesForAll", TControlKind::CheckBox},
          {"lvDomains", TControlKind::ListView},
          {"txtMiscFileName", TControlKind::Edit},
          {"chkMultiColumnSupport", TControlKind::CheckBox},
          {"chkOutputFile", TControlKind::CheckBox},
          {"chkSeparateCount", TControlKind::CheckBox},
          {"txtSeparateCount", TControlKind::Edit},
          {"chkSeparateMaxEmails", TControlKind::CheckBox},
          {"txtSeparateMaxEmails", TControlKind::Edit},
          // The field mode's controls too, so that a page left in that mode comes back in it.
          {"rbSeparateByField", TControlKind::RadioButton},
          {"txtSeparateByField", TControlKind::Edit},
          {"chkDeDup", TControlKind::CheckBox},
          {"chkStripURLDomain", TControlKind::CheckBox}};
}

void TSeparateFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  // Base loading and the defaults change many controls, which would each trigger a check. They run
  // between LockStartCheck and UnlockStartCheck, and UpdateControls afterwards recomputes enabled
  // states and the start check from the final values.
  LockStartCheck();
  TDwepActionFrameTemplate::LoadState(section, lines, found);
  // First use with no saved section: sort mode, duplicates removed, output file on, domain files
  // on, packets of 50, and 1000 for both count limits.
  if (!found) {
    ui_->rbSeparateSort->setChecked(true);
    ui_->chkRemoveDuplicates->setChecked(true);
    ui_->chkOutputFile->setChecked(true);
    ui_->chkSeparateFilesForDomains->setChecked(true);
    ui_->udRandomPacketSize->setValue(50);
    ui_->txtSeparateCount->setText(QStringLiteral("1000"));
    ui_->txtSeparateMaxEmails->setText(QStringLiteral("1000"));
    ui_->txtSeparateByField->setText(QStringLiteral("1"));
    for (QCheckBox* box :
         {ui_->chkRandomizeMisc, ui_->chkRandomPackets, ui_->chkSeparateFilesForAll,
          ui_->chkSeparateFilesForEachCountry, ui_->chkMultiColumnSupport, ui_->chkSeparateCount,
          ui_->chkSeparateMaxEmails, ui_->chkDeDup, ui_->chkStripURLDomain})
      box->setChecked(false);
    // The domain list is emptied and then filled from kDefaultListName in the program directory,
    // if that file exists. Each line becomes one entry passed to AddMissing.
    Domains().RemoveAll();
    const TFileName defaults = ProgramDir() / kDefaultListName;
    if (FileExists(defaults)) {
      QStringList entries;
      for (const auto& entry : LoadListFile(defaults.string())) entries << Q(entry);
      Domains().AddMissing(entries);
    }
  }
  UnlockStartCheck();
  UpdateControls();
}

bool TSeparateFrame::TickedNumber(const QCheckBox* tick, const QLineEdit* box, uint64_t& value,
                                  bool interactive) {
  // value is reset first, so an option that is disabled or unticked gives 0 and does not block
  // Start. For example, "abc" is refused as not a number, "0" is refused as below 1, and "250"
  // gives 250.
  value = 0;
  if (!tick->isEnabled() || !tick->isChecked()) return true;
  const std::optional<int64_t> number = ToInteger(box->text());
  if (!number) {
    ReportStartError({}, NotANumberText(box->text()), interactive);
    return false;
  }
  if (*number < 1) {
    ReportStartError({}, tr("Please, enter a number greater than 0."), interactive);
    return false;
  }
  value = static_cast<uint64_t>(*number);
  return true;
}

bool TSeparateFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  const int mode = Mode();
  int field = 1;
  // A field number is needed only in mode 2 and must lie between 1 and kMaxField (40), so "41" or
  // "x" stops the run. Other modes keep field 1.
  if (mode == 2) {
    const std::optional<int64_t> number = ToInteger(ui_->txtSeparateByField->text());
    if (!number || *number < 1 || *number > kMaxField) {
      ReportStartError({}, tr("Please, enter the number of field between 1 and %1.").arg(kMaxField),
                       interactive);
      return false;
    }
    field = static_cast<int>(*number);
  }
  uint64_t threshold = 0, maxLines = 0;
  // The || stops at the first failure, so the count box is checked before the max-emails box and
  // only one error is reported.
  if (!TickedNumber(ui_->chkSeparateCount, ui_->txtSeparateCount, threshold, interactive) ||
      !TickedNumber(ui_->chkSeparateMaxEmails, ui_->txtSeparateMaxEmails, maxLines, interactive))
    return false;
  // All page checks run before the template's Start, so a refused value launches nothing.
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  engine->InputFile = PathOf(GetInputFileName());
  engine->OutputFile = PathOf(GetOutputFileName(mode == 3));
  // Old results are cleared from both the page and the engine, so the result button and
  // CollectResults reflect only this run.
  resultFiles_.clear();
  engine->ResultFiles.clear();
  // The mode is recorded because CollectResults runs after the run ends, when the radios may
  // already have changed.
  startedMode_ = mode;
  // Randomizing the whole file needs only the input and output files, so it returns before any
  // separate settings are touched.
  if (mode == 3) {
    StartAction(thread, inThread,
                [engine](TMLThread* worker, IProcessOwner* owner) { engine->RandomizeFile(worker, owner); });
    return true;
  }
  engine->MultiColumn = ui_->chkMultiColumnSupport->isChecked();
  // DuplicateMode is 1 for sort mode with duplicate removal ticked, or field mode with de-dup
  // ticked; otherwise it is 0.
  engine->DuplicateMode =
      (mode == 0 && ui_->chkRemoveDuplicates->isChecked()) || (mode == 2 && ui_->chkDeDup->isChecked()) ? 1
                                                                                                        : 0;
  TSeparateSettings& settings = engine->Separate;
  // The settings are reset to defaults so that values from an earlier run never carry over.
  settings = TSeparateSettings();
  settings.Mode = static_cast<uint8_t>(mode);
  settings.OutputDir = PathOf(GetOutputDirName());
  settings.MiscFile = PathOf(ExpandNamePattern(ui_->txtMiscFileName->text().trimmed()));
  settings.RandomizeMisc = mode == 1 && ui_->chkRandomizeMisc->isChecked();
  settings.StripURLDomain = mode == 2 && ui_->chkStripURLDomain->isChecked();
  settings.FieldNumber = field;
  // Domains are passed only outside field mode and with the domain tick on; otherwise the default
  // from the reset remains.
  if (mode != 2 && ui_->chkSeparateFilesForDomains->isChecked())
    settings.Domains = Domains().CheckedEntries();
  settings.AnyDomain = mode == 0 && ui_->chkSeparateFilesForAll->isChecked();
  settings.CountryCodes = mode != 2 && ui_->chkSeparateFilesForEachCountry->isChecked();
  // PacketSize is 0 when packets are not ticked or in field mode, and the up-down value otherwise.
  settings.PacketSize = mode != 2 && ui_->chkRandomPackets->isChecked()
                            ? static_cast<uint64_t>(ui_->udRandomPacketSize->value())
                            : 0;
  settings.DomainThreshold = threshold;
  settings.MaxLinesPerFile = maxLines;
  StartAction(thread, inThread, [engine](TMLThread* worker, IProcessOwner* owner) {
    engine->SeparateAddresses(worker, owner);
  });
  return true;
}

void TSeparateFrame::CollectResults() {
  const TMailListUtils* engine = EngineObject();
  if (!engine) return;
  // A randomize run reports its output file only if a name was set and the file exists. Other runs
  // take the engine's list as it stands.
  if (startedMode_ == 3) {
    if (!engine->OutputFile.empty() && FileExists(engine->OutputFile)) resultFiles_ = {engine->OutputFile};
  } else {
    resultFiles_ = engine->ResultFiles;
  }
  // Re-running the check updates the result files button along with Start.
  CheckStartEnabled();
}

TFrmFileList* TSeparateFrame::ResultWindow() const {
  // The QPointer becomes null once the window is deleted, which happens on close because of
  // WA_DeleteOnClose.
  return resultWindow_.data();
}

void TSeparateFrame::ShowResultFiles() {
  const QString title = tr("Result File(s) - [%1]").arg(GetCaption());
  // Each call opens a new window over the current result list, and resultWindow_ points to the
  // newest one. The window's view requests are forwarded to ViewFile.
  auto* window = new TFrmFileList(this, title, resultFiles_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  connect(window, &TFrmFileList::ViewRequested, this, [this](const QString& name) { ViewFile(name); });
  resultWindow_ = window;
  window->show();
}

}  // namespace brenvik
