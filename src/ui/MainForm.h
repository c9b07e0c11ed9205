// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "settings/EngineOptions.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QMenu;

namespace brenvik {

class TActionFrameTemplate;
class TMailListUtils;
class TOptionsState;
class TQtSyncInvoker;
class TVExBar;
class TMLProcess;

// The program's main window: the action bar, the current page, Start/Stop, progress and log.
// It owns the engine and writes every page's state to the settings file when a process begins
// and when it closes.
class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // `settingsFile` is the settings file of this run.
  explicit TMainForm(const TFileName& settingsFile, QWidget* parent = nullptr);
  // The unattended-run window: the same core showing only the Automation page with the task
  // file `autorunFile`, locked against changes; no action bar, menus or tool strip, and no page
  // state is read from or written to the settings file.
  TMainForm(const TFileName& settingsFile, const std::string& autorunFile, QWidget* parent = nullptr);
  bool Unattended() const noexcept { return unattended_; }
  // Unattended window only: press Start as soon as the task file is shown, and close the window
  // when the run has ended.
  void SetAutostart(bool autostart) noexcept { autostart_ = autostart; }
  ~TMainForm() override;

  // Shows the page of an action, creating it on first use; false when there is no such action.
  bool SelectAction(const std::string& actionTitle);
  // Selects the action whose catalogue index is the bar's ActiveItemId.
  void SelectCurrentAction();
  void SaveAllStates();
  void ViewFileCommand();
  // The modal Options dialog; after OK the current page gets OptionsChanged. True after OK.
  bool ShowOptions();

  TActionFrameTemplate* CurrentPage() const { return currentPage_; }
  TMailListUtils& Engine() { return *engine_; }
  TVExBar& ActionBar() { return *actionBar_; }
  bool Running() const noexcept { return running_; }
  QPushButton* StartButton() const { return btnStart_; }
  QPushButton* StopButton() const { return btnStop_; }
  QPlainTextEdit* LogView() const { return log_; }
  QLabel* ProcessLine() const { return lblProcess_; }
  QLabel* StatusLine() const { return lblStatus_; }
  // The caption: product title and the version's first three numbers.
  static QString ProductCaption();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildWindow();
  void BuildMenus();
  void BuildActionBar();
  void InstallProcessHandlers();
  void ShowPage(bool created);
  void ShowAutorunPage();
  // An automation run is between or inside its tasks.
  bool AutomationRunning() const;
  void AppendLog(const std::string& text);
  void UpdateStartButton();
  void StartClicked();
  void StopClicked();
  void OpenHelp();
  void ShowAbout();
  void TickElapsed();

  // Process notifications (run on this thread; the worker waits).
  void ProcessBegin(TMLProcess& process);
  void ProcessEnd(TMLProcess& process);
  void ProcessMessage(TMLProcess& process);
  void ProcessProgress(TMLProcess& process);

  TFileName settingsFile_;
  std::unique_ptr<TOptionsState> options_;
  std::unique_ptr<TQtSyncInvoker> invoker_;
  std::unique_ptr<TMailListUtils> engine_;
  TVExBar* actionBar_ = nullptr;
  QStackedWidget* pageArea_ = nullptr;
  QLabel* lblTitle_ = nullptr;
  QToolButton* btnHelp_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QLabel* lblProcess_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QLabel* lblElapsed_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* lblPercent_ = nullptr;
  QPushButton* btnStart_ = nullptr;
  QPushButton* btnStop_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QTimer elapsedTimer_;
  int elapsedSeconds_ = 0;
  bool running_ = false;
  bool shownOnce_ = false;
  bool unattended_ = false;
  bool autostart_ = false;
  bool autostarted_ = false;
  std::string autorunFile_;
  std::vector<std::pair<std::string, TActionFrameTemplate*>> pages_;  // in creation order
  TActionFrameTemplate* currentPage_ = nullptr;
  QPointer<TActionFrameTemplate> processPage_;
};

}  // namespace brenvik
