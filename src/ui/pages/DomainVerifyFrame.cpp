// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/DomainVerifyFrame.h"

#include <QSpinBox>

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmVerifyDomainsOptions.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/InputListView.h"
#include "ui_DomainVerifyFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

namespace {

// Converts each entry with U, keeping order; an empty list gives an empty vector.
std::vector<std::string> Lines(const QStringList& list) {
  std::vector<std::string> lines;
  for (const QString& entry : list) lines.push_back(U(entry));
  return lines;
}

}  // namespace

// Registers the page under Utilities with its help page; the text lambdas are evaluated each time
// they are read.
TFrameClass TDomainVerifyFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Verify Domains";
  frameClass.Caption = [] { return T(cVerifyDomains); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_EARTH_DOMAINS";
  frameClass.Description = [] { return T(cVerifyDomainsTooltip); };
  frameClass.HelpPage = "HTMLPage28.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TDomainVerifyFrame(owner); };
  return frameClass;
}

// The page's form is built inside a plain child widget added to the template's options area.
// OnCheckStartEnabled is set before ModeChanged because ModeChanged ends with CheckStartEnabled,
// which must already use this page's rule.
TDomainVerifyFrame::TDomainVerifyFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::DomainVerifyFrame>()) {
  setObjectName(QStringLiteral("DomainVerifyFrame"));
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);
  // The e-mail output is the template's output box; results never replace an input.
  utilityUi_->chkSameAsInput->setChecked(false);
  utilityUi_->chkSameAsInput->setVisible(false);
  utilityUi_->lblOutputFile->setWordWrap(true);
  WireRules();
  WireBrowseButtons();
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  ModeChanged();
  UpdateLabels();
}

TDomainVerifyFrame::~TDomainVerifyFrame() = default;

QString TDomainVerifyFrame::GetCaption() const {
  return T(cVerifyDomains);
}
QString TDomainVerifyFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TDomainVerifyFrame::GetDescription() const {
  return T(cVerifyDomainsTooltip);
}

// In domain mode no e-mail output is written, so the name is empty whatever the box holds; in
// e-mail mode the template's rule applies.
QString TDomainVerifyFrame::GetOutputFileName(bool always) const {
  if (ui_->rbVerifyDomains->isChecked()) return {};
  return TUtilityFrameTemplate::GetOutputFileName(always);
}

// Four groups in a fixed order: same-domain MX, MX, MX IP and NS. CopyIntoEngine pairs them by
// index with its targets array, so the two lists must keep the same order.
std::vector<TDomainVerifyFrame::TRemovalControls> TDomainVerifyFrame::Removals() const {
  auto& ui = *ui_;
  return {{ui.chkRemoveDomainMX, ui.txtRemoveDomainMXFileName, ui.txtRemovedDomainMXFileName,
           ui.txtRemovedDomainMXEmailsFileName},
          {ui.chkRemoveMX, ui.txtRemoveMXFileName, ui.txtRemovedMXFileName, ui.txtRemovedMXEmailsFileName},
          {ui.chkRemoveMXIP, ui.txtRemoveMXIPFileName, ui.txtRemovedMXIPFileName,
           ui.txtRemovedMXIPEmailsFileName},
          {ui.chkRemoveNS, ui.txtRemoveNSFileName, ui.txtRemovedNSFileName, ui.txtRemovedNSEmailsFileName}};
}

void TDomainVerifyFrame::WireRules() {
  auto& ui = *ui_;
  // toggled on this one radio fires on switching to either mode.
  connect(ui.rbVerifyEmails, &QRadioButton::toggled, this, [this] { ModeChanged(); });
  // The rules between options act on the user's clicks only, so that restoring a saved page
  // brings back exactly what was saved.
  connect(ui.rbARecords, &QRadioButton::clicked, this, [this] {
    for (QCheckBox* box :
         {ui_->chkRemoveDomainMX, ui_->chkRemoveOtherDomainMX, ui_->chkRemoveMX, ui_->chkRemoveMXIP})
      box->setChecked(false);
    CheckStartEnabled();
  });
  // Ticking either domain-MX option switches to MX records and turns on saving resolved domains;
  // unticking changes nothing.
  for (QCheckBox* box : {ui.chkRemoveDomainMX, ui.chkRemoveOtherDomainMX}) {
    connect(box, &QCheckBox::clicked, this, [this](bool on) {
      if (!on) return;
      ui_->rbMXRecords->setChecked(true);
      ui_->chkSaveResolvedIPDomains->setChecked(true);
    });
  }
  connect(ui.chkSaveDupMXFile, &QCheckBox::clicked, this, [this](bool on) {
    if (on) ui_->chkSaveResolvedIPDomains->setChecked(true);
  });
  // Unticking resolved-domain saving unticks the options that rely on it, among them the
  // duplicate-MX file and the domain-MX, MX and MX IP removals; chkRemoveOtherDomainMX stays as it
  // is.
  connect(ui.chkSaveResolvedIPDomains, &QCheckBox::clicked, this, [this](bool on) {
    if (on) return;
    for (QCheckBox* box : {ui_->chkSaveResolvedEmailIPDomains, ui_->chkSaveDupMXFile, ui_->chkRemoveDomainMX,
                           ui_->chkRemoveMX, ui_->chkRemoveMXIP})
      box->setChecked(false);
    CheckStartEnabled();
  });
  // The two country boxes exclude each other only on clicks; a restored state with both ticked is
  // kept, and CopyIntoEngine then uses only the keep-country choice.
  connect(ui.chkUSADomains, &QCheckBox::clicked, this, [this](bool on) {
    if (on) ui_->chkNonUSADomains->setChecked(false);
  });
  connect(ui.chkNonUSADomains, &QCheckBox::clicked, this, [this](bool on) {
    if (on) ui_->chkUSADomains->setChecked(false);
  });
  // Labels follow toggled, so they also update when the boxes change by code, as during loading.
  for (QCheckBox* box : {ui.chkUSADomains, ui.chkNonUSADomains})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateLabels(); });
  connect(ui.txtUSADomains, &QLineEdit::textChanged, this, [this] { UpdateLabels(); });
  // The greeting check is usable only while connecting is ticked; CopyIntoEngine also ignores it
  // otherwise.
  connect(ui.chkTryConnect, &QCheckBox::toggled, this,
          [this](bool on) { ui_->chkCheckSMTPGreeting->setEnabled(on); });
  // A ticked removal with a blank list file blocks Start, so both the box and its list edit re-run
  // the check.
  for (const TRemovalControls& removal : Removals()) {
    connect(removal.Check, &QCheckBox::toggled, this, [this] { CheckStartEnabled(); });
    connect(removal.List, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  }
  connect(utilityUi_->txtOutputFileName, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // The typed number is clamped when editing ends, keeping the edit and its spin box equal.
  connect(ui.txtThreads, &QLineEdit::editingFinished, this,
          [this] { ClampNumber(ui_->txtThreads, ui_->udThreads); });
  connect(ui.txtTimeOut, &QLineEdit::editingFinished, this,
          [this] { ClampNumber(ui_->txtTimeOut, ui_->udTimeOut); });
  // While loading_ is set, spin box changes leave the edit alone, so a restored threads or timeout
  // edit is not replaced when its spin box is restored.
  connect(ui.udThreads, &QSpinBox::valueChanged, this, [this](int value) {
    if (!loading_) ui_->txtThreads->setText(QString::number(value));
  });
  connect(ui.udTimeOut, &QSpinBox::valueChanged, this, [this](int value) {
    if (!loading_) ui_->txtTimeOut->setText(QString::number(value));
  });
  connect(ui.btnAdditionalOptions, &QPushButton::clicked, this, [this] { ShowAdditionalOptions(); });
}

// Each browse button fills its own edit, and the kind of dialog comes from the edit's object name.
void TDomainVerifyFrame::WireBrowseButtons() {
  auto& ui = *ui_;
  const std::pair<QAbstractButton*, QLineEdit*> boxes[] = {
      {ui.btnGoodFileName, ui.txtGoodFileName},
      {ui.btnBadFileName, ui.txtBadFileName},
      {ui.btnDupMXFileName, ui.txtDupMXFileName},
      {ui.btnRemoveDomainMXFileName, ui.txtRemoveDomainMXFileName},
      {ui.btnRemovedDomainMXFileName, ui.txtRemovedDomainMXFileName},
      {ui.btnRemovedDomainMXEmailsFileName, ui.txtRemovedDomainMXEmailsFileName},
      {ui.btnRemoveMXFileName, ui.txtRemoveMXFileName},
      {ui.btnRemovedMXFileName, ui.txtRemovedMXFileName},
      {ui.btnRemovedMXEmailsFileName, ui.txtRemovedMXEmailsFileName},
      {ui.btnRemoveMXIPFileName, ui.txtRemoveMXIPFileName},
      {ui.btnRemovedMXIPFileName, ui.txtRemovedMXIPFileName},
      {ui.btnRemovedMXIPEmailsFileName, ui.txtRemovedMXIPEmailsFileName},
      {ui.btnRemoveNSFileName, ui.txtRemoveNSFileName},
      {ui.btnRemovedNSFileName, ui.txtRemovedNSFileName},
      {ui.btnRemovedNSEmailsFileName, ui.txtRemovedNSEmailsFileName},
  };
  // txtRemoveMXFileName has only the txtRemove prefix and opens a file; txtRemovedMXFileName also
  // has txtRemoved and is saved; txtGoodFileName has neither and is saved.
  for (const auto& [button, edit] : boxes) {
    // List files are opened, result files saved.
    const bool isList = edit->objectName().startsWith(QLatin1String("txtRemove")) &&
                        !edit->objectName().startsWith(QLatin1String("txtRemoved"));
    connect(button, &QAbstractButton::clicked, this, [this, edit = edit, isList] {
      // Read-only edits, such as the removed-e-mail files in domain mode, ignore their button.
      if (edit->isReadOnly()) return;
      const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
      const QString name = isList ? Prompter().OpenFileName(this, tr("Open File"), edit->text(), filter)
                                  : Prompter().SaveFileName(this, tr("Save File"), edit->text(), filter,
                                                            QStringLiteral("txt"));
      // A cancelled dialog returns an empty name and leaves the edit unchanged.
      if (!name.isEmpty()) edit->setText(name);
    });
  }
}

// Domain mode makes the e-mail output box read-only with its buttons off and does the same for
// each removal's removed-e-mails edit; the multi-column and resolved-e-mail options apply only to
// e-mail mode.
void TDomainVerifyFrame::ModeChanged() {
  const bool emails = ui_->rbVerifyEmails->isChecked();
  ui_->chkMultiColumnSupport->setEnabled(emails);
  utilityUi_->txtOutputFileName->setReadOnly(!emails);
  utilityUi_->btnOutputFile->setEnabled(emails);
  utilityUi_->btnViewOutputFile->setEnabled(emails);
  ui_->chkSaveResolvedEmailIPDomains->setEnabled(emails);
  for (const TRemovalControls& removal : Removals()) removal.RemovedEmails->setReadOnly(!emails);
  CheckStartEnabled();
}

// Builds the labels from the trimmed country code: with "US" and the first box ticked, the output
// label reads "Save email addresses from US domains to file:", the good-file label names "US"
// domains and the bad-file label "non-US and bad" domains; with neither box ticked the words are
// "of good", "good" and "bad".
void TDomainVerifyFrame::UpdateLabels() {
  const QString code = ui_->txtUSADomains->text().trimmed();
  QString emails = tr("of good"), good = tr("good"), bad = tr("bad");
  if (ui_->chkUSADomains->isChecked()) {
    emails = tr("from") + ' ' + code;
    good = code;
    bad = tr("non-") + code + ' ' + tr("and bad");
  } else if (ui_->chkNonUSADomains->isChecked()) {
    emails = tr("from") + ' ' + tr("non-") + code;
    good = tr("non-") + code;
    bad = code + ' ' + tr("and bad");
  }
  // The marker is replaced by plain substitution; domainsText is copied before each replace
  // because QString::replace changes the string it is called on.
  const QString domainsText = tr("Save %s domains to this file (leave blank to prevent creating this file)");
  utilityUi_->lblOutputFile->setText(
      tr("Save email addresses %s domains to file:").replace(QLatin1String("%s"), emails));
  ui_->lblGoodFileName->setText(QString(domainsText).replace(QLatin1String("%s"), good));
  ui_->lblBadFileName->setText(QString(domainsText).replace(QLatin1String("%s"), bad));
}

// Text that isn't a number gives back the spin box's current value, and a number is clamped to the
// spin box range: with a range of 1 to 500, "900" becomes 500 and " 20 " becomes 20, and both
// widgets end up holding the result.
void TDomainVerifyFrame::ClampNumber(QLineEdit* edit, QSpinBox* upDown) {
  bool ok = false;
  const int value = edit->text().trimmed().toInt(&ok);
  const int kept = ok ? std::clamp(value, upDown->minimum(), upDown->maximum()) : upDown->value();
  upDown->setValue(kept);
  edit->setText(QString::number(kept));
}

// Start needs at least one input taking part, an output name in e-mail mode and a list file for
// each ticked removal; blank after trimming counts as missing.
void TDomainVerifyFrame::UpdateStartEnabled() {
  bool enabled = !utilityUi_->lvInputFiles->TakingPart().isEmpty();
  if (ui_->rbVerifyEmails->isChecked() && utilityUi_->txtOutputFileName->text().trimmed().isEmpty())
    enabled = false;
  for (const TRemovalControls& removal : Removals())
    if (removal.Check->isChecked() && removal.List->text().trimmed().isEmpty()) enabled = false;
  SetStartEnabled(enabled);
}

// Each entry pairs an object name with its kind of value; the three memos hold the additional
// options that OptionValues reads.
std::vector<TPersistedControl> TDomainVerifyFrame::PersistedControls() const {
  using K = TControlKind;
  return {{"lvInputFiles", K::ListView},
          {"txtOutputFileName", K::Edit},
          {"txtGoodFileName", K::Edit},
          {"txtBadFileName", K::Edit},
          {"chkSaveDupMXFile", K::CheckBox},
          {"txtDupMXCount", K::Edit},
          {"txtDupMXFileName", K::Edit},
          {"chkRemoveDomainMX", K::CheckBox},
          {"txtRemoveDomainMXFileName", K::Edit},
          {"chkRemoveOtherDomainMX", K::CheckBox},
          {"txtRemovedDomainMXFileName", K::Edit},
          {"txtRemovedDomainMXEmailsFileName", K::Edit},
          {"chkRemoveMX", K::CheckBox},
          {"txtRemoveMXFileName", K::Edit},
          {"txtRemovedMXFileName", K::Edit},
          {"txtRemovedMXEmailsFileName", K::Edit},
          {"chkRemoveMXIP", K::CheckBox},
          {"txtRemoveMXIPFileName", K::Edit},
          {"txtRemovedMXIPFileName", K::Edit},
          {"txtRemovedMXIPEmailsFileName", K::Edit},
          {"chkRemoveNS", K::CheckBox},
          {"txtRemoveNSFileName", K::Edit},
          {"txtRemovedNSFileName", K::Edit},
          {"txtRemovedNSEmailsFileName", K::Edit},
          {"txtThreads", K::Edit},
          {"udThreads", K::UpDown},
          {"txtTimeOut", K::Edit},
          {"udTimeOut", K::UpDown},
          {"chkMultiColumnSupport", K::CheckBox},
          {"rbVerifyEmails", K::RadioButton},
          {"rbVerifyDomains", K::RadioButton},
          {"rbMXRecords", K::RadioButton},
          {"rbARecords", K::RadioButton},
          {"chkUSADomains", K::CheckBox},
          {"chkNonUSADomains", K::CheckBox},
          {"txtUSADomains", K::Edit},
          {"chkSaveResolvedEmailIPDomains", K::CheckBox},
          {"chkSaveResolvedIPDomains", K::CheckBox},
          {"chkTryConnect", K::CheckBox},
          {"chkCheckSMTPGreeting", K::CheckBox},
          {"scOptions", K::Memo},
          {"scDNS", K::Memo},
          {"scIP", K::Memo}};
}

// loading_ is set around the base restore so spin box changes don't overwrite restored edits. With
// no saved section, defaults apply: e-mail mode, MX records, 100 threads, a 10-second timeout, a
// duplicate count of 5, country code "US" and default additional options, and the findChildren
// loop unticks every QCheckBox under the page, the template's own included.
void TDomainVerifyFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  loading_ = true;
  TUtilityFrameTemplate::LoadState(section, lines, found);
  auto& ui = *ui_;
  if (!found) {
    ui.rbVerifyEmails->setChecked(true);
    ui.rbMXRecords->setChecked(true);
    ui.udThreads->setValue(100);
    ui.txtThreads->setText(QStringLiteral("100"));
    ui.udTimeOut->setValue(10);
    ui.txtTimeOut->setText(QStringLiteral("10"));
    ui.txtDupMXCount->setText(QStringLiteral("5"));
    ui.txtUSADomains->setText(QStringLiteral("US"));
    for (QCheckBox* box : findChildren<QCheckBox*>()) box->setChecked(false);
    SetOptionValues(TVerifyDomainsOptionValues());
  }
  // The same-as-input box is hidden on this page, so it is forced off whatever was saved.
  utilityUi_->chkSameAsInput->setChecked(false);
  loading_ = false;
  // The derived enabling, labels and start state are refreshed once the restore is complete.
  ui.chkCheckSMTPGreeting->setEnabled(ui.chkTryConnect->isChecked());
  ModeChanged();
  UpdateLabels();
  CheckStartEnabled();
}

// The additional options are kept only as the text of the three memos; OptionValues parses them
// and SetOptionValues writes them back, so they are persisted like any other edit.
TVerifyDomainsOptionValues TDomainVerifyFrame::OptionValues() const {
  return TVerifyDomainsOptionValues::Read(ui_->scOptions->toPlainText(), ui_->scDNS->toPlainText(),
                                          ui_->scIP->toPlainText());
}

void TDomainVerifyFrame::SetOptionValues(const TVerifyDomainsOptionValues& values) {
  ui_->scOptions->setPlainText(values.OptionsText());
  ui_->scDNS->setPlainText(values.DnsText());
  ui_->scIP->setPlainText(values.IPText());
}

// The dialog starts from the current values, and the memos change only when it is accepted.
void TDomainVerifyFrame::ShowAdditionalOptions() {
  TFrmVerifyDomainsOptions dialog(OptionValues(), window());
  if (dialog.exec() == QDialog::Accepted) SetOptionValues(dialog.Values());
}

// Collects the result names the chosen options will write: good and bad files always, the
// duplicate-MX file when ticked, and each ticked removal's removed file plus its removed-e-mails
// file in e-mail mode. Blank names, names already in confirmed_ and files that don't exist are
// skipped; refusing one replacement stops Start. Names join confirmed_ only after every prompt is
// accepted, so a later Start on this page does not ask about them again.
bool TDomainVerifyFrame::ConfirmResultFiles() {
  const bool emails = ui_->rbVerifyEmails->isChecked();
  QStringList names = {ui_->txtGoodFileName->text().trimmed(), ui_->txtBadFileName->text().trimmed()};
  if (ui_->chkSaveDupMXFile->isChecked()) names << ui_->txtDupMXFileName->text().trimmed();
  for (const TRemovalControls& removal : Removals()) {
    if (!removal.Check->isChecked()) continue;
    names << removal.Removed->text().trimmed();
    if (emails) names << removal.RemovedEmails->text().trimmed();
  }
  for (const QString& name : names) {
    if (name.isEmpty() || confirmed_.contains(name) || !FileExists(PathOf(name))) continue;
    if (!ConfirmReplace(name, T(cFile))) return false;
  }
  for (const QString& name : names)
    if (!name.isEmpty() && !confirmed_.contains(name)) confirmed_ << name;
  return true;
}

// A failing CollectIntoEngine is reported as a missing input file. Only interactive starts check
// multi-column input and ask about replacing files; the multi-column answer is written back to the
// box before CopyIntoEngine reads it.
bool TDomainVerifyFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  if (interactive) {
    if (ui_->rbVerifyEmails->isChecked()) {
      bool multiColumn = ui_->chkMultiColumnSupport->isChecked();
      if (!CheckMultiColumn(*utilityUi_->lvInputFiles, multiColumn)) return false;
      ui_->chkMultiColumnSupport->setChecked(multiColumn);
    }
    if (!ConfirmResultFiles()) return false;
  }
  CopyIntoEngine();
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->VerifyDomains(worker, owner); });
  return true;
}

// Settings are reset to defaults first, so files of unticked removals and options not chosen keep
// their default values rather than those of an earlier run.
void TDomainVerifyFrame::CopyIntoEngine() {
  TMailListUtils& engine = *EngineObject();
  TVerifyDomainsSettings& s = engine.VerifyDomain;
  const auto& ui = *ui_;
  const bool emails = ui.rbVerifyEmails->isChecked();
  const auto path = [](const QLineEdit* edit) { return PathOf(edit->text().trimmed()); };
  s = TVerifyDomainsSettings();
  s.VerifyEmails = emails;
  engine.MultiColumn = emails && ui.chkMultiColumnSupport->isChecked();
  s.Threads = ui.udThreads->value();
  // Seconds become milliseconds: 10 becomes 10000.
  s.TimeoutMs = ui.udTimeOut->value() * 1000;
  s.GoodFile = path(ui.txtGoodFileName);
  s.BadFile = path(ui.txtBadFileName);
  s.DupMXFile = path(ui.txtDupMXFileName);
  bool countOk = false;
  const int count = ui.txtDupMXCount->text().trimmed().toInt(&countOk);
  // The duplicate-MX count is used only when its box is ticked, the text parses as a positive
  // number and a file name is given; "5" with a file gives 5, while "0", "abc" or no file give 0.
  s.DupMXCount = ui.chkSaveDupMXFile->isChecked() && countOk && count > 0 && !s.DupMXFile.empty() ? count : 0;
  // Indexes follow Removals: 0 same-domain MX, 1 MX, 2 MX IP, 3 NS.
  TDomainRemoval* targets[] = {&s.SameMX, &s.MX, &s.MXIP, &s.NS};
  const auto removals = Removals();
  for (size_t i = 0; i < removals.size(); ++i) {
    if (!removals[i].Check->isChecked()) continue;
    targets[i]->ListFile = path(removals[i].List);
    targets[i]->RemovedFile = path(removals[i].Removed);
    if (emails) targets[i]->RemovedEmailsFile = path(removals[i].RemovedEmails);
  }
  s.SuppressOtherDomainMX = ui.chkRemoveOtherDomainMX->isChecked();
  s.AMode = ui.rbARecords->isChecked();
  s.SaveResolvedEmail = emails && ui.chkSaveResolvedEmailIPDomains->isChecked();
  s.SaveResolved = ui.chkSaveResolvedIPDomains->isChecked();
  s.TryConnect = ui.chkTryConnect->isChecked();
  s.CheckGreeting = s.TryConnect && ui.chkCheckSMTPGreeting->isChecked();
  const std::string code = U(ui.txtUSADomains->text().trimmed());
  // When both country boxes are ticked only KeepCountry is set; with neither, both stay at their
  // defaults.
  if (ui.chkUSADomains->isChecked())
    s.KeepCountry = code;
  else if (ui.chkNonUSADomains->isChecked())
    s.ExcludeCountry = code;

  // The IP country table, DNS servers and bind addresses are set only when their options are on;
  // otherwise they keep the defaults from the reset above. The connect port is narrowed to 16
  // bits.
  const TVerifyDomainsOptionValues options = OptionValues();
  s.UseWhois = options.Whois;
  if (options.UseTable) s.IpCountryFile = PathOf(options.TableFile);
  s.WhoisServer = U(options.EffectiveWhoisServer());
  s.DnsTimeoutMs = options.DnsTimeout * 1000;
  s.DnsRetries = options.DnsRetries;
  s.ConnectPort = static_cast<uint16_t>(options.ConnectPort);
  if (options.CustomDNS) s.DnsServers = Lines(options.DnsServers);
  if (options.IPRotation) s.BindAddresses = Lines(options.BindAddresses);
}

}  // namespace brenvik
