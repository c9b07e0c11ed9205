// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/VerifyEmailsFrame.h"

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_UtilityFrameTemplate.h"
#include "ui_VerifyEmailsFrame.h"

namespace brenvik {

using namespace qtext;

namespace {

// Every run reads and writes in blocks of this size, whatever the options say: the lines go
// out one network check at a time.
constexpr size_t kVerifyBlockSize = 65536;

// The non-empty lines of a memo.
TLineList MemoLines(const QPlainTextEdit& memo) {
  // Lines are trimmed and whitespace-only lines skipped: "  a \n\n b" gives "a" and "b".
  TLineList lines;
  for (const QString& line : memo.toPlainText().split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) lines.push_back(U(line.trimmed()));
  return lines;
}

// The trimmed text read as a whole number, or fallback when it is not one: "12" gives 12, while ""
// or "1.5" give fallback. Negative numbers pass through.
int NumberIn(const QLineEdit& edit, int fallback) {
  bool ok = false;
  const int value = edit.text().trimmed().toInt(&ok);
  return ok ? value : fallback;
}

}  // namespace

TFrameClass TVerifyEmailsFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Verify Emails";
  frameClass.Caption = [] { return T(cVerifyEmails); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_EMAIL_CHECK";
  frameClass.Description = [] { return T(cVerifyEmailsTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TVerifyEmailsFrame(owner); };
  return frameClass;
}

TVerifyEmailsFrame::TVerifyEmailsFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::VerifyEmailsFrame>()) {
  setObjectName(QStringLiteral("VerifyEmailsFrame"));
  // The page's own form is built inside a new widget that is appended to the options area's
  // layout, which must already exist since layout() is dereferenced.
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);

  // Results always go to files of their own: the inputs are never rewritten.
  auto& utility = *utilityUi_;
  // Unticked before it is hidden, so the template's GetOutputFileName returns the typed name and
  // UtilityStartEnabled demands one.
  utility.chkSameAsInput->setChecked(false);
  utility.chkSameAsInput->setVisible(false);
  utility.lblOutputFile->setText(tr("Existing Emails File:"));
  // A name with "{srcnum}" stands for one file per input: the viewer shows the first.
  disconnect(utility.btnViewOutputFile, &QPushButton::clicked, this, nullptr);
  connect(utility.btnViewOutputFile, &QPushButton::clicked, this, [this] {
    ViewFile(GetOutputFileName(true).replace(QStringLiteral("{srcnum}"), QStringLiteral("1")));
  });

  // The object names match the "lvDNSServers" and "lvFromAddresses" entries of PersistedControls.
  ui_->boxDNSServers->List().setObjectName(QStringLiteral("lvDNSServers"));
  ui_->boxDNSServers->SetEntryKind(T(cDNSServer), T(cAddDNSServer), false);
  ui_->boxFromAddresses->List().setObjectName(QStringLiteral("lvFromAddresses"));
  ui_->boxFromAddresses->SetEntryKind(tr("From Address"), tr("Add From Address"), false);
  // Either list changing rechecks Start, since each needs at least one ticked entry.
  for (TFilterListBox* box : {ui_->boxDNSServers, ui_->boxFromAddresses})
    connect(box, &TFilterListBox::Changed, this, [this] { CheckStartEnabled(); });

  Properties.RejectedFile.Edit = ui_->txtRejectFileName;
  Properties.RejectedFile.SizeLabel = ui_->lblRejectFileSize;
  Properties.RejectedFile.CheckBox = ui_->chkSaveRejected;
  Properties.RejectedFile.DialogTitle = tr("Save Failed Emails To File");
  WireNameBox(Properties.RejectedFile, ui_->btnRejectFile);
  // The failed-emails name box and its button follow the tick, and Start is rechecked because a
  // name is required only while it is ticked.
  connect(ui_->chkSaveRejected, &QCheckBox::toggled, this, [this](bool on) {
    ui_->txtRejectFileName->setEnabled(on);
    ui_->btnRejectFile->setEnabled(on);
    CheckStartEnabled();
  });
  // The proxies memo follows its tick; FillSettings also ignores the memo while it is unticked.
  connect(ui_->chkProxies, &QCheckBox::toggled, ui_->memProxies, &QWidget::setEnabled);

  // The catch-all file is the page's "misc." output.
  Properties.MiscFile.Edit = ui_->txtCatchAllFileName;
  Properties.MiscFile.SizeLabel = ui_->lblCatchAllFileSize;
  Properties.MiscFile.CheckBox = ui_->chkSaveCatchAll;
  Properties.MiscFile.DialogTitle = tr("Save Catch-All Emails To File");
  WireNameBox(Properties.MiscFile, ui_->btnCatchAllFile);
  // These ticks enable or disable the fields they govern; UpdateLargeListControls also rechecks
  // Start.
  for (QCheckBox* box : {ui_->chkCatchAll, ui_->chkSaveCatchAll, ui_->chkRetryTemporary, ui_->chkLimitPerMX,
                         ui_->chkSelfCheck})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateLargeListControls(); });
  // Only these two edits recheck Start as they change; the other numbers are checked when Start
  // runs.
  for (QLineEdit* edit : {ui_->txtParallelRequests, ui_->txtRejectFileName})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
}

TVerifyEmailsFrame::~TVerifyEmailsFrame() = default;

QString TVerifyEmailsFrame::GetCaption() const {
  return T(cVerifyEmails);
}
QString TVerifyEmailsFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TVerifyEmailsFrame::GetDescription() const {
  return T(cVerifyEmailsTooltip);
}

void TVerifyEmailsFrame::UpdateStartEnabled() {
  // A failed-emails name is required only while saving them is ticked.
  const bool failedNamed =
      !ui_->chkSaveRejected->isChecked() || !ui_->txtRejectFileName->text().trimmed().isEmpty();
  // A catch-all name is needed only when both the check and its saving are ticked: catch-all on
  // with saving off passes.
  const bool catchAllNamed = !ui_->chkCatchAll->isChecked() || !ui_->chkSaveCatchAll->isChecked() ||
                             !ui_->txtCatchAllFileName->text().trimmed().isEmpty();
  // Only emptiness of the parallel count is checked here; Start checks its value.
  SetStartEnabled(UtilityStartEnabled() && !ui_->boxDNSServers->List().TakingPart().isEmpty() &&
                  !ui_->boxFromAddresses->List().TakingPart().isEmpty() &&
                  !ui_->txtParallelRequests->text().trimmed().isEmpty() && failedNamed && catchAllNamed);
}

void TVerifyEmailsFrame::UpdateLargeListControls() {
  const bool catchAll = ui_->chkCatchAll->isChecked();
  ui_->chkSaveCatchAll->setEnabled(catchAll);
  // The name box and its button need both ticks, not only the save tick.
  ui_->txtCatchAllFileName->setEnabled(catchAll && ui_->chkSaveCatchAll->isChecked());
  ui_->btnCatchAllFile->setEnabled(catchAll && ui_->chkSaveCatchAll->isChecked());
  for (QWidget* widget : std::initializer_list<QWidget*>{ui_->txtRetryDelay, ui_->txtRetryCount})
    widget->setEnabled(ui_->chkRetryTemporary->isChecked());
  for (QWidget* widget :
       std::initializer_list<QWidget*>{ui_->txtMXSessions, ui_->txtBlockPause, ui_->memBlockExpressions})
    widget->setEnabled(ui_->chkLimitPerMX->isChecked());
  ui_->txtSelfCheckHost->setEnabled(ui_->chkSelfCheck->isChecked());
  CheckStartEnabled();
}

std::vector<TPersistedControl> TVerifyEmailsFrame::PersistedControls() const {
  using K = TControlKind;
  return {{"lvInputFiles", K::ListView},
          {"lvDNSServers", K::ListView},
          {"lvFromAddresses", K::ListView},
          {"txtOutputFileName", K::Edit},
          {"txtParallelRequests", K::Edit},
          {"chkOutSMTPLog", K::CheckBox},
          {"chkSaveRejected", K::CheckBox},
          {"txtRejectFileName", K::Edit},
          {"rbHeloLocalDomain", K::RadioButton},
          {"rbHeloFromDomain", K::RadioButton},
          {"rbHeloCustomDomain", K::RadioButton},
          {"rbEhloLocalDomain", K::RadioButton},
          {"rbEhloFromDomain", K::RadioButton},
          {"rbEhloCustomDomain", K::RadioButton},
          {"memCustomDomains", K::Memo},
          {"chkProxies", K::CheckBox},
          {"chkLogProxyUsage", K::CheckBox},
          {"memProxies", K::Memo},
          {"txtConnectTimeout", K::Edit},
          {"txtIdleTimeout", K::Edit},
          {"chkOutFailReason", K::CheckBox},
          {"chkCatchAll", K::CheckBox},
          {"chkSaveCatchAll", K::CheckBox},
          {"txtCatchAllFileName", K::Edit},
          {"chkRetryTemporary", K::CheckBox},
          {"txtRetryDelay", K::Edit},
          {"txtRetryCount", K::Edit},
          {"chkLimitPerMX", K::CheckBox},
          {"txtMXSessions", K::Edit},
          {"txtBlockPause", K::Edit},
          {"memBlockExpressions", K::Memo},
          {"chkContinuePrevious", K::CheckBox},
          {"chkShowRate", K::CheckBox},
          {"chkSelfCheck", K::CheckBox},
          {"txtSelfCheckHost", K::Edit}};
}

void TVerifyEmailsFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  // The base loads first; found stays false when no saved state exists, and then defaults are
  // written: 1 parallel session, 15 for both timeouts and HELO with the local domain.
  TUtilityFrameTemplate::LoadState(section, lines, found);
  if (!found) {
    ui_->txtParallelRequests->setText(QStringLiteral("1"));
    ui_->txtConnectTimeout->setText(QStringLiteral("15"));
    ui_->txtIdleTimeout->setText(QStringLiteral("15"));
    ui_->rbHeloLocalDomain->setChecked(true);
  }
  // toggled fires only when a tick changes, so the dependent controls are set directly from the
  // loaded ticks.
  ui_->txtRejectFileName->setEnabled(ui_->chkSaveRejected->isChecked());
  ui_->btnRejectFile->setEnabled(ui_->chkSaveRejected->isChecked());
  ui_->memProxies->setEnabled(ui_->chkProxies->isChecked());
  UpdateLargeListControls();
}

void TVerifyEmailsFrame::FillSettings(TVerifyEmailsSettings& settings) const {
  settings.DNSServers = ui_->boxDNSServers->CheckedEntries();
  settings.FromAddresses = ui_->boxFromAddresses->CheckedEntries();
  settings.HeloDomains = MemoLines(*ui_->memCustomDomains);
  settings.SocksProxies = ui_->chkProxies->isChecked() ? MemoLines(*ui_->memProxies) : TLineList{};
  // The first ticked button in this order wins; if none of the five is ticked the result is
  // heloLocalDomain, the same as its own button.
  settings.HeloType = ui_->rbHeloFromDomain->isChecked()     ? heloFromDomain
                      : ui_->rbHeloCustomDomain->isChecked() ? heloCustom
                      : ui_->rbEhloLocalDomain->isChecked()  ? ehloLocalDomain
                      : ui_->rbEhloFromDomain->isChecked()   ? ehloFromDomain
                      : ui_->rbEhloCustomDomain->isChecked() ? ehloCustom
                                                             : heloLocalDomain;
  // These fall back to 0; Start refuses fewer than 1 parallel session before FillSettings runs,
  // but 0 timeouts pass through.
  settings.ParallelSessions = NumberIn(*ui_->txtParallelRequests, 0);
  settings.TimeoutConnect = NumberIn(*ui_->txtConnectTimeout, 0);
  settings.TimeoutIdle = NumberIn(*ui_->txtIdleTimeout, 0);
  settings.OutSMTPLog = ui_->chkOutSMTPLog->isChecked();
  settings.LogProxyUsage = ui_->chkLogProxyUsage->isChecked();
  settings.OutFailReason = ui_->chkOutFailReason->isChecked();

  // A default-built settings object supplies the fallbacks, so a blank retry or MX field takes the
  // default value.
  const TVerifyEmailsSettings defaults;
  settings.CatchAllCheck = ui_->chkCatchAll->isChecked();
  settings.RetryTemporary = ui_->chkRetryTemporary->isChecked();
  settings.RetryDelay = NumberIn(*ui_->txtRetryDelay, defaults.RetryDelay);
  settings.RetryCount = NumberIn(*ui_->txtRetryCount, defaults.RetryCount);
  settings.LimitPerMX = ui_->chkLimitPerMX->isChecked();
  settings.MXSessions = NumberIn(*ui_->txtMXSessions, defaults.MXSessions);
  settings.BlockPause = NumberIn(*ui_->txtBlockPause, defaults.BlockPause);
  settings.BlockExpressions = MemoLines(*ui_->memBlockExpressions);
  settings.ContinuePrevious = ui_->chkContinuePrevious->isChecked();
  settings.ShowRate = ui_->chkShowRate->isChecked();
  settings.SelfCheck = ui_->chkSelfCheck->isChecked();
  settings.SelfCheckHost = U(ui_->txtSelfCheckHost->text().trimmed());
}

bool TVerifyEmailsFrame::LargeListNumbersValid() const {
  // A field is valid when it holds a whole number of at least least.
  const auto valid = [](const QLineEdit& edit, int least) {
    bool ok = false;
    const int value = edit.text().trimmed().toInt(&ok);
    return ok && value >= least;
  };
  // Checked only while retrying is ticked: delay 0 or more, count 1 or more; a count of 0 fails.
  if (ui_->chkRetryTemporary->isChecked() &&
      !(valid(*ui_->txtRetryDelay, 0) && valid(*ui_->txtRetryCount, 1)))
    return false;
  // Checked only while the MX limit is ticked: at least 1 session and a pause of 0 or more.
  return !ui_->chkLimitPerMX->isChecked() || (valid(*ui_->txtMXSessions, 1) && valid(*ui_->txtBlockPause, 0));
}

bool TVerifyEmailsFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  // The checks run in this order, and each failure is reported and returns false before the engine
  // is touched.
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  if (NumberIn(*ui_->txtParallelRequests, 0) < 1) {
    ReportStartError({}, tr("Please, enter the number of parallel sessions (1 or more)."), interactive);
    return false;
  }
  if (!LargeListNumbersValid()) {
    ReportStartError({}, tr("Please, enter whole numbers for the retries and the sessions per MX host."),
                     interactive);
    return false;
  }
  TMailListUtils* engine = EngineObject();
  // CollectIntoEngine is false when no ticked input remains; a missing engine gives the same
  // message.
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  // Both block sizes are forced to kVerifyBlockSize and OutBuffer is resized to match it,
  // zero-filled.
  engine->ReadBlockSize = kVerifyBlockSize;
  engine->OutBlockSize = kVerifyBlockSize;
  engine->OutBuffer.assign(kVerifyBlockSize, 0);
  FillSettings(engine->Verify);
  engine->Verify.FailedFile = PathOf(GetRejectedFileName());
  // The catch-all file is an empty name unless the catch-all check is ticked, whatever the misc.
  // box holds.
  engine->Verify.CatchAllFile = ui_->chkCatchAll->isChecked() ? PathOf(GetMiscFileName()) : TFileName();
  // Only the engine pointer is captured; true means the run was handed on to VerifyEmails.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->VerifyEmails(worker, owner); });
  return true;
}

}  // namespace brenvik
