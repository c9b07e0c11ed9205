// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "engine/MailListUtils.h"
#include "engine/io/TextLines.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/LogFormat.h"
#include "lang/LangTexts.h"
#include "settings/OptionsState.h"
#include "settings/StringStore.h"
#include "ui/HelpFiles.h"
#include "ui/Icons.h"
#include "ui/QtControlState.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmOptions.h"
#include "ui/dialogs/FrmPreview.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/AutoFrame.h"
#include "ui/run/Prompter.h"
#include "ui/run/QtSyncInvoker.h"
#include "ui/widgets/ActionBar.h"

namespace brenvik {

using namespace qtext;

namespace {

// Hours do not wrap at a day, and width 2 is only a minimum: 3725 gives "01:02:05" and 360000
// gives "100:00:00".
QString FormatElapsed(int seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QIcon ActionIcon(const std::string& iconName) {
  return ProgramIcon(Q(iconName));
}

// The settings-file section that holds the action bar's state; the constructor reads it and
// SaveAllStates writes it.
constexpr const char* kMainSection = "MainForm";

}  // namespace

QString TMainForm::ProductCaption() {
  const QStringList parts = QCoreApplication::applicationVersion().split('.');
  return QStringLiteral("Brenvik %1").arg(parts.mid(0, 3).join('.'));
}

TMainForm::TMainForm(const TFileName& settingsFile, QWidget* parent)
    : QMainWindow(parent),
      settingsFile_(settingsFile),
      options_(std::make_unique<TOptionsState>()),
      invoker_(std::make_unique<TQtSyncInvoker>()),
      engine_(std::make_unique<TMailListUtils>()) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ProductCaption());
  resize(1100, 850);
  try {
    options_->LoadOptions(settingsFile_);
  } catch (const std::exception&) {
    // An unreadable settings file leaves the defaults; it is written anew at the next save.
  }
  // The engine keeps a pointer into options_. options_ is declared before engine_, so it outlives
  // the engine when the members are destroyed.
  engine_->StoredOptions = &options_->Stored();
  engine_->SetInvoker(invoker_.get());

  // The order matters. BuildWindow creates actionBar_, which BuildActionBar fills. The bar's saved
  // state is read only after its items exist.
  BuildWindow();
  BuildMenus();
  InstallProcessHandlers();
  BuildActionBar();

  TQtStateControls state(*this, {{"ebActions", TControlKind::ActionBar}});
  TStringStore::ReadSectionFromFile(state.Set(), settingsFile_, kMainSection);
  // With no stored selection, the first catalogue entry is chosen.
  if (actionBar_->ActiveItemId() < 0) actionBar_->SetActiveItemId(0);

  // The timer is started by ProcessBegin and stopped by ProcessEnd. Each tick adds one second to
  // elapsedSeconds_.
  elapsedTimer_.setInterval(1000);
  connect(&elapsedTimer_, &QTimer::timeout, this, [this] { TickElapsed(); });
}

// Runs the full attended build first, including reading the main section, and only then hides the
// attended controls. unattended_ is set before the window is shown, so showEvent picks the
// Automation page.
TMainForm::TMainForm(const TFileName& settingsFile, const std::string& autorunFile, QWidget* parent)
    : TMainForm(settingsFile, parent) {
  unattended_ = true;
  autorunFile_ = autorunFile;
  actionBar_->hide();
  menuBar()->hide();
  for (QToolBar* strip : findChildren<QToolBar*>()) strip->hide();
}

// SaveAllStates also runs in closeEvent, so this is a second write. It does nothing when the
// window is unattended.
TMainForm::~TMainForm() {
  try {
    SaveAllStates();
  } catch (...) {
    // Nothing can be reported once the window is gone.
  }
  // The pages were created with the engine's pointer. Member destruction after this body frees
  // engine_ before the base class would delete its child widgets, so the pages are deleted here
  // while the engine still exists.
  for (auto& [title, page] : pages_) delete page;
  pages_.clear();
}

void TMainForm::BuildWindow() {
  auto* split = new QSplitter(Qt::Horizontal, this);
  actionBar_ = new TVExBar(split);
  // The clicked id is ignored; the action is taken from the bar's ActiveItemId.
  connect(actionBar_, &TExBar::MenuItemClick, this, [this](int) { SelectCurrentAction(); });

  auto* right = new QWidget(split);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);

  auto* titleStrip = new QWidget(right);
  titleStrip->setObjectName(QStringLiteral("pnlTitle"));
  auto* titleLayout = new QHBoxLayout(titleStrip);
  titleLayout->setContentsMargins(8, 4, 8, 4);
  lblTitle_ = new QLabel(titleStrip);
  QFont titleFont = lblTitle_->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  lblTitle_->setFont(titleFont);
  btnHelp_ = new QToolButton(titleStrip);
  btnHelp_->setText(QStringLiteral("?"));
  btnHelp_->setIcon(ProgramIcon(QStringLiteral("IDI_HELP")));
  btnHelp_->setToolTip(tr("Help"));
  btnHelp_->setAutoRaise(true);
  connect(btnHelp_, &QToolButton::clicked, this, [this] { OpenHelp(); });
  titleLayout->addWidget(lblTitle_, 1);
  titleLayout->addWidget(btnHelp_);
  rightLayout->addWidget(titleStrip);

  auto* vsplit = new QSplitter(Qt::Vertical, right);
  pageArea_ = new QStackedWidget(vsplit);
  log_ = new QPlainTextEdit(vsplit);
  log_->setObjectName(QStringLiteral("memLog"));
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The page area gets four parts of the height for each part the log gets.
  vsplit->setStretchFactor(0, 4);
  vsplit->setStretchFactor(1, 1);
  rightLayout->addWidget(vsplit, 1);

  auto* progressArea = new QWidget(right);
  auto* grid = new QGridLayout(progressArea);
  grid->setContentsMargins(8, 4, 8, 8);
  lblProcess_ = new QLabel(progressArea);
  lblProcess_->setObjectName(QStringLiteral("lblProcess"));
  lblStatus_ = new QLabel(progressArea);
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  auto* elapsedCaption = new QLabel(tr("Elapsed Time:"), progressArea);
  lblElapsed_ = new QLabel(FormatElapsed(0), progressArea);
  lblElapsed_->setObjectName(QStringLiteral("lblElapsed"));
  progress_ = new QProgressBar(progressArea);
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  lblPercent_ = new QLabel(QStringLiteral("0%"), progressArea);
  lblPercent_->setObjectName(QStringLiteral("lblPercent"));
  // Reserves room for "100%" so the label's width does not change as the percentage grows.
  lblPercent_->setMinimumWidth(lblPercent_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
  btnStart_ = new QPushButton(tr("&Start"), progressArea);
  btnStart_->setObjectName(QStringLiteral("btnStart"));
  btnStop_ = new QPushButton(tr("&Stop"), progressArea);
  btnStop_->setObjectName(QStringLiteral("btnStop"));
  // Start and Stop share one grid cell. ProcessBegin and ProcessEnd swap which of them is visible.
  // Start stays disabled until a page enables it.
  btnStop_->hide();
  btnStart_->setEnabled(false);
  connect(btnStart_, &QPushButton::clicked, this, [this] { StartClicked(); });
  connect(btnStop_, &QPushButton::clicked, this, [this] { StopClicked(); });
  grid->addWidget(lblProcess_, 0, 0, 1, 4);
  grid->addWidget(lblStatus_, 1, 0, 1, 4);
  grid->addWidget(elapsedCaption, 2, 0);
  grid->addWidget(lblElapsed_, 2, 1);
  grid->addWidget(progress_, 3, 0, 1, 2);
  grid->addWidget(lblPercent_, 3, 2);
  grid->addWidget(btnStart_, 2, 3, 2, 1);
  grid->addWidget(btnStop_, 2, 3, 2, 1);
  grid->setColumnStretch(1, 1);
  rightLayout->addWidget(progressArea);

  split->setStretchFactor(1, 1);
  split->setSizes({220, 880});
  setCentralWidget(split);
}

void TMainForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("E&xit"), this, &QWidget::close);
  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  // These two actions are shared by the Tools menu and the tool strip.
  QAction* options = tools->addAction(tr("&Options..."), this, [this] { ShowOptions(); });
  QAction* viewFile = tools->addAction(tr("View File..."), this, [this] { ViewFileCommand(); });
  helpMenu_ = menuBar()->addMenu(tr("&Help"));
  helpMenu_->addAction(tr("Help Topics"), this, [this] { OpenHelp(); });
  helpMenu_->addAction(tr("&About..."), this, [this] { ShowAbout(); });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { OpenHelp(); });

  QToolBar* strip = addToolBar(tr("Tools"));
  strip->setMovable(false);
  strip->addAction(options);
  options->setIcon(ProgramIcon(QStringLiteral("IDI_OPTIONS")));
  options->setToolTip(tr("Options"));
  strip->addAction(viewFile);
  viewFile->setIcon(ProgramIcon(QStringLiteral("IDI_VIEW_FILE")));
  viewFile->setToolTip(tr("View File"));
  QAction* information = strip->addAction(ProgramIcon(QStringLiteral("IDI_INFORMATION")), tr("Information"));
  information->setToolTip(tr("Information"));
  // Pops the Help menu up just below the strip, 64 pixels in from its right edge.
  connect(information, &QAction::triggered, this, [this, strip] {
    helpMenu_->popup(strip->mapToGlobal(QPoint(strip->width() - 64, strip->height())));
  });
}

// Each item's id is its catalogue index. SelectCurrentAction and SelectAction depend on this to
// map the bar's ActiveItemId to a class and back.
void TMainForm::BuildActionBar() {
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int index = 0; index < catalogue.Count(); ++index) {
    const TFrameClass* frameClass = catalogue.FrameClassAt(index);
    TExGroup* group = actionBar_->GroupFor(frameClass->GroupName());
    group->AddItem(index, ActionIcon(frameClass->IconName), frameClass->Caption(), frameClass->Description());
  }
}

void TMainForm::InstallProcessHandlers() {
  TMLProcess& process = engine_->GetProcess();
  process.OnBegin = [this](TMLProcess& p) { ProcessBegin(p); };
  process.OnEnd = [this](TMLProcess& p) { ProcessEnd(p); };
  process.OnMessage = [this](TMLProcess& p) { ProcessMessage(p); };
  process.OnProgress = [this](TMLProcess& p) { ProcessProgress(p); };
  // Log lines go straight to the log view and leave the process and status lines as they are.
  process.OnLog = [this](TMLProcess&, const std::string& line) { AppendLog(line); };
}

// A page is chosen only on the first show, so later shows (for example, after a restore) keep the
// page already on screen.
void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (unattended_)
    SelectAction("Automation");
  else
    SelectCurrentAction();
}

void TMainForm::SelectCurrentAction() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // When the bar's id names no catalogue class, the title, Help button and page are cleared
  // instead.
  const TFrameClass* frameClass = TFrameCatalogue::Instance().FrameClassAt(actionBar_->ActiveItemId());
  if (!frameClass) {
    lblTitle_->clear();
    btnHelp_->hide();
    if (currentPage_) currentPage_->PageHidden();
    pageArea_->setCurrentIndex(-1);
    currentPage_ = nullptr;
    btnStart_->setEnabled(false);
  } else {
    actionBar_->SetActiveItemId(actionBar_->ActiveItemId());
    SelectAction(frameClass->ActionTitle);
  }
  QApplication::restoreOverrideCursor();
}

bool TMainForm::SelectAction(const std::string& actionTitle) {
  const int index = TFrameCatalogue::Instance().FindFrameClass(actionTitle);
  // The title is looked up in the catalogue first. An unknown title leaves the current page
  // untouched.
  if (index < 0) return false;
  if (currentPage_) {
    currentPage_->PageHidden();
    currentPage_ = nullptr;
    // During a run Start is hidden. ProcessEnd restores its enabled state through
    // UpdateStartButton.
    if (!running_) btnStart_->setEnabled(false);
  }
  TActionFrameTemplate* page = nullptr;
  // Pages are cached for the whole session and matched by title with SameText. A reused page keeps
  // its in-memory state instead of reloading it.
  for (auto& [title, cached] : pages_)
    if (SameText(title, actionTitle)) page = cached;
  const bool created = page == nullptr;
  if (created) {
    page = TFrameCatalogue::Instance().CreateActionFrame(actionTitle, engine_.get(), pageArea_);
    pages_.emplace_back(actionTitle, page);
    // Ignores pages that are not on screen. In an autostarted run, once the run has ended, the
    // next start-state change closes the window. The close is deferred to the event loop so it
    // happens outside the page's own notification.
    page->OnStartEnabledChange = [this](TActionFrameTemplate& changed, bool) {
      if (&changed != currentPage_) return;
      UpdateStartButton();
      if (autostarted_ && !running_ && !AutomationRunning()) QTimer::singleShot(0, this, [this] { close(); });
    };
    pageArea_->addWidget(page);
  }
  currentPage_ = page;
  // Keeps the bar in step when a page is chosen by title, as showEvent does with "Automation".
  actionBar_->SetActiveItemId(index);
  ShowPage(created);
  UpdateStartButton();
  return true;
}

void TMainForm::ShowPage(bool created) {
  lblTitle_->setText(currentPage_->GetCaption());
  btnHelp_->show();
  // Only a newly created page loads state. An unattended page gets its state from ShowAutorunPage.
  // An attended page reads its class section from the settings file, which is read again for each
  // new page.
  if (created && unattended_) {
    ShowAutorunPage();
  } else if (created) {
    TLines lines;
    try {
      LoadTextLines(settingsFile_, lines);
    } catch (const EOSError&) {
      lines.clear();  // an unreadable file leaves the page at its defaults
    }
    bool found = false;
    currentPage_->LoadState(currentPage_->ClassSectionName(), lines, found);
  }
  pageArea_->setCurrentWidget(currentPage_);
  currentPage_->PageShown();
}

void TMainForm::UpdateStartButton() {
  if (running_) return;
  // Start is also disabled while any cached Automation page is running, even when a different page
  // is on screen.
  btnStart_->setEnabled(currentPage_ && currentPage_->IsStartEnabled() && !AutomationRunning());
}

void TMainForm::StartClicked() {
  // Guards against a second start while a process is running.
  if (!currentPage_ || running_) return;
  currentPage_->Start(nullptr, true, true);
}

void TMainForm::StopClicked() {
  engine_->Terminate();
  // Stop stays disabled until ProcessEnd hides it; ProcessBegin enables it again for the next run.
  btnStop_->setEnabled(false);
}

bool TMainForm::AutomationRunning() const {
  // Checks every cached page, so an automation run still counts after the user switches to another
  // page.
  for (const auto& [title, page] : pages_)
    if (const auto* automation = dynamic_cast<const TAutoFrame*>(page);
        automation && automation->RunInProgress())
      return true;
  return false;
}

void TMainForm::ShowAutorunPage() {
  // The page's state comes from a section made here, never from the settings file.
  TLines lines;
  // The file name is encoded as a stored value. A missing file leaves the page with no lines, so
  // it keeps its defaults, and the miss is logged.
  if (FileExists(TFileName(autorunFile_)))
    lines = {"[" + currentPage_->ClassSectionName() + "]",
             "txtAutoFileName.Text=" + TStringStore::EncodeValue(autorunFile_)};
  else
    AppendLog(Text(cFile) + " " + Text(cNotFound) + ": " + autorunFile_);
  bool found = false;
  currentPage_->LoadState(currentPage_->ClassSectionName(), lines, found);
  if (auto* automation = dynamic_cast<TAutoFrame*>(currentPage_)) automation->SetRunning(true);
  // autostart_ is read here, during the first show, so SetAutostart has to be called before the
  // window is shown. The start is deferred until the show has finished. autostarted_ becomes true
  // only if the start actually began an automation run; otherwise the window stays open.
  if (autostart_ && currentPage_->IsStartEnabled())
    QTimer::singleShot(0, this, [this] {
      StartClicked();
      autostarted_ = AutomationRunning();
    });
}

void TMainForm::SaveAllStates() {
  if (unattended_) return;
  TLines lines;
  // Reads the current file and lets each cached page rewrite its own sections. Sections of pages
  // not opened in this session keep what the file had. Read and write errors go to the callers,
  // which catch them.
  LoadTextLines(settingsFile_, lines);
  for (auto& [title, page] : pages_) page->SaveState(lines);
  TQtStateControls state(*this, {{"ebActions", TControlKind::ActionBar}});
  TStringStore::WriteSection(state.Set(), lines, kMainSection, state.Set().Controls());
  SaveTextLinesPrivately(settingsFile_, lines);
}

void TMainForm::ProcessBegin(TMLProcess& process) {
  running_ = true;
  btnStart_->hide();
  btnStart_->setEnabled(false);
  btnStop_->show();
  btnStop_->setEnabled(true);
  elapsedSeconds_ = 0;
  lblElapsed_->setText(FormatElapsed(0));
  QFont font = lblStatus_->font();
  font.setBold(false);
  lblStatus_->setFont(font);
  elapsedTimer_.start();
  // The log is cleared before saving, so a save failure is the first line of the new run's log.
  log_->clear();
  // processPage_ is null when the owner is not a page. As a QPointer, it also becomes null if that
  // page is deleted during the run.
  processPage_ = dynamic_cast<TActionFrameTemplate*>(process.Owner);
  if (processPage_) processPage_->ProcessStarted();
  // The override cursor is a stack; this push is paired with the restore in ProcessEnd.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  try {
    SaveAllStates();
  } catch (const std::exception& error) {
    AppendLog("Settings were not saved: " + ExceptionText(error));
  }
}

void TMainForm::ProcessEnd(TMLProcess&) {
  // running_ must be cleared before UpdateStartButton, which returns early while a run is marked
  // active.
  running_ = false;
  btnStop_->hide();
  btnStart_->show();
  UpdateStartButton();
  elapsedTimer_.stop();
  QFont font = lblStatus_->font();
  font.setBold(true);
  // The status line turns bold so the last status stands out as the final one.
  lblStatus_->setFont(font);
  lblElapsed_->setText(FormatElapsed(elapsedSeconds_));
  progress_->setValue(0);
  lblPercent_->setText(QStringLiteral("0%"));  // the label follows the emptied bar
  if (processPage_) processPage_->ProcessEnded();
  processPage_ = nullptr;
  QApplication::restoreOverrideCursor();
}

void TMainForm::ProcessMessage(TMLProcess& process) {
  // A message reaches the log only when it is flagged for logging and is not empty. The status
  // line is always replaced. The process line changes only when the message carries one.
  if (process.LogMessage && !process.Message.empty()) AppendLog(process.Message);
  const TStatusParts parts = SplitStatusMessage(process.Message);
  if (parts.HasProcessLine) lblProcess_->setText(Q(parts.ProcessLine));
  lblStatus_->setText(Q(parts.StatusLine));
  progress_->setValue(process.Percent);
  lblPercent_->setText(QStringLiteral("%1%").arg(process.Percent));
}

void TMainForm::ProcessProgress(TMLProcess& process) {
  // Skips the update when the percentage has not changed, so repeated reports do not rewrite the
  // bar and label.
  if (progress_->value() == process.Percent) return;
  progress_->setValue(process.Percent);
  lblPercent_->setText(QStringLiteral("%1%").arg(process.Percent));
}

void TMainForm::AppendLog(const std::string& text) {
  const std::string stamped = FormatLogLines(text, std::chrono::system_clock::now());
  if (stamped.empty()) return;
  QScrollBar* bar = log_->verticalScrollBar();
  // The view follows new lines only if it was already scrolled to the bottom. A user reading
  // earlier lines is not pulled away.
  const bool atEnd = bar->value() == bar->maximum();
  QTextCursor cursor(log_->document());
  cursor.movePosition(QTextCursor::End);
  QString piece = Q(stamped);
  // Line ends are reduced to "\n" before inserting, so no stray carriage returns reach the view.
  piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cursor.insertText(piece);
  if (atEnd) bar->setValue(bar->maximum());
}

void TMainForm::TickElapsed() {
  lblElapsed_->setText(FormatElapsed(++elapsedSeconds_));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Closing is refused while a process or an automation run is active. A save failure is reported,
  // but the window still closes.
  if (running_ || AutomationRunning()) {
    Prompter().Message(this, IPrompter::TKind::Warning, windowTitle(),
                       tr("Can't close application until process completed."));
    event->ignore();
    return;
  }
  try {
    SaveAllStates();
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, windowTitle(), Q(ExceptionText(error)));
  }
  event->accept();
}

// The help of the page on screen, or the index when no page is open.
void TMainForm::OpenHelp() {
  const auto& catalogue = TFrameCatalogue::Instance();
  // Uses the class of the page on screen to pick its help file.
  const TFrameClass* frameClass =
      currentPage_ ? catalogue.FrameClassAt(catalogue.FindFrameClass(currentPage_->GetActionTitle()))
                   : nullptr;
  OpenHelpFile(frameClass ? HelpFileName(*frameClass) : std::string(kHelpIndexFile));
}

void TMainForm::ShowAbout() {
  // Shown in KB with the system locale's grouping; 17179869184 bytes gives 16777216 KB, shown as
  // "16,777,216" in an English locale.
  const uint64_t memoryKb = PhysicalMemoryBytes() / 1024;
  const QString text = QStringLiteral("%1\nVersion: %2\n64-Bit Edition\n\nPhysical memory: %3 KB")
                           .arg(QStringLiteral("Brenvik"), QCoreApplication::applicationVersion(),
                                QLocale::system().toString(static_cast<qulonglong>(memoryKb)));
  Prompter().Message(this, IPrompter::TKind::Information, tr("About"), text);
}

void TMainForm::ViewFileCommand() {
  static const QString filter = QStringLiteral(
      "All Text Files (*.txt *.csv *.tdf);;Text Files (*.txt);;Comma Separated Values (*.csv);;"
      "Tab Separated Values (*.tdf);;All Files (*)");
  // Starts in the "MailLists" folder that sits beside the program's folder, not inside it.
  const QString start = Q((ProgramDir().parent_path() / "MailLists").string());
  const QString name = Prompter().OpenFileName(this, tr("View File"), start, filter);
  if (name.isEmpty()) return;
  // During a run, a file the engine is currently writing is refused.
  if (running_ && engine_->IsActiveOutput(std::filesystem::path(name.toUtf8().toStdString()))) {
    Prompter().Message(this, IPrompter::TKind::Warning, Q(Text(cViewFile)),
                       name + "\r\nFile cannot be viewed until the end of the process.");
    return;
  }
  ViewFile(this, name, options_->Stored().LinesPerPage);
}

bool TMainForm::ShowOptions() {
  // The dialog edits options_ directly, and the engine reads those options through its stored
  // pointer. The page is told only after OK.
  TFrmOptions dialog(*options_, settingsFile_, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (currentPage_) currentPage_->OptionsChanged();
  return true;
}

}  // namespace brenvik
