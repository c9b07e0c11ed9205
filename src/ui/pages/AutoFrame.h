// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "settings/TaskFile.h"
#include "ui/pages/ActionFrameTemplate.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brenvik {

class TTaskRunner;

// The Automation page: a task file's list of tasks (each an action with its own page state),
// the commands that edit it, and Start, which checks every ticked task and then runs them one
// after another on one worker thread. The page persists only the name of the open task file.
class TAutoFrame : public TActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TAutoFrame(QWidget* parent = nullptr);
  ~TAutoFrame() override;

  std::string GetActionTitle() const override { return "Automation"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_AUTOMATION"; }
  QString GetDescription() const override;
  bool CanBeTask() const override { return false; }
  std::string GetHelpPage() const override { return "HTMLPage22.htm"; }
  std::string ClassSectionName() const override { return "AutoFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;
  void SaveState(TLines& lines) override;
  void CheckStartEnabled() override;

  // Makes `fileName` the open task file: a modified open file is saved first (unless Running);
  // a missing file given by its full path is created empty (unless Running). An empty name closes the file.
  void OpenTaskFile(const QString& fileName);
  // Writes the task list and the tasks' states to `fileName`; the sections of removed tasks are
  // dropped. Raises EOSError when the file cannot be written.
  void SaveTaskFile(const QString& fileName);

  // The list commands (refused while Running). AddTask appends a ticked, selected task with a
  // new section id and returns its index (-1 when refused).
  int AddTask(const std::string& actionTitle, const QString& caption, const QString& description);
  int CopyTask(int index);
  void RemoveSelectedTasks();
  void RemoveAllTasks();
  void SetAllTicks(bool ticked);
  void MoveTask(int from, int to);
  // Ticks or unticks one task; refused (false) while Running.
  bool SetTaskTick(int index, bool ticked);

  // True from a started run until its last task has ended (the window between two tasks is
  // still busy).
  bool RunInProgress() const noexcept { return runInProgress_; }

  // Locks the page against every change (the unattended-run window).
  void SetRunning(bool running);

  const TTaskFile& TaskFile() const { return file_; }
  // Writes the state of `page` into the task's section (the Edit Task dialog's OK).
  void StoreTaskState(int index, TActionFrameTemplate& page, const QString& description);
  QString FileName() const;
  bool Modified() const noexcept { return modified_; }
  QLabel* CounterLabel() const { return lblTasks_; }
  TListView* TaskList() const { return lvTasks_; }
  QPlainTextEdit* ConsoleOutput() const { return memConsole_; }
  // The last refusal of Start (empty when it started).
  const QString& LastRefusal() const { return lastRefusal_; }

  // Action titles and captions the Add Task dialog offers: every catalogued page that can be a
  // task, in catalogue order.
  static std::vector<std::pair<std::string, QString>> TaskActions();

 private:
  void BuildPage();
  void ShowTasks();
  void ShowCounter();
  void UpdateButtons();
  void SetModified();
  int SelectedIndex() const;
  void SelectOnly(int index);
  void ListItemChanged(int index);
  // The button handlers with their dialogs.
  void OpenClicked();
  void SaveClicked();
  void SaveAsClicked();
  void AddClicked();
  void CopyClicked();
  void EditTask(int index);

  TTaskFile file_;
  bool modified_ = false;
  bool showing_ = false;
  bool runInProgress_ = false;
  QString lastRefusal_;
  QLineEdit* txtAutoFileName_ = nullptr;
  QLabel* lblTasks_ = nullptr;
  TListView* lvTasks_ = nullptr;
  QPlainTextEdit* memConsole_ = nullptr;
  QWidget* pnlTaskPages_ = nullptr;
  std::vector<QPushButton*> editButtons_;
  QPushButton* btnOpen_ = nullptr;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnSaveAs_ = nullptr;
  QPushButton* btnCopy_ = nullptr;
  QPushButton* btnEdit_ = nullptr;
  std::unique_ptr<TTaskRunner> runner_;
};

}  // namespace brenvik
