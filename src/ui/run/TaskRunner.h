// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "engine/runtime/MLProcess.h"
#include "settings/TaskFile.h"

namespace brenvik {

class TMailListUtils;
class TMLThread;
class TActionFrameTemplate;

// Runs the ticked tasks of a task file one after another on one worker thread, each as its page
// would run without questions. Pages are created, loaded, checked and freed on the
// user-interface thread (through the engine's invoker while the worker waits); only each
// task's engine operation runs on the worker.
class TTaskRunner : public IProcessOwner {
 public:
  struct TRunEntry {
    std::string ActionTitle;
    std::string SectionId;
  };

  // `engine` runs the operations; pages are put on `pagePanel` (a hidden widget; may be null).
  // `lines` are the task file's lines, read when each task begins; they must outlive the run.
  TTaskRunner(TMailListUtils& engine, const TLines& lines, QWidget* pagePanel = nullptr);

  // The start check, on the user-interface thread: every ticked task's page is created hidden,
  // loaded from its section and asked IsStartEnabled. Fills RunList and returns an empty text,
  // or empties RunList and returns the refusal naming the first task that cannot start.
  QString Check(const std::vector<TAutoTask>& tasks);

  // The worker body: runs RunList in order and stops after a task that was stopped.
  void RunTasks(TMLThread* thread);

  // On the user-interface thread, without a worker: starts every page of RunList as RunTasks
  // would, but runs no operation, so each page makes its start checks and copies its values
  // into the engine; a page that refuses says why through the process log. Returns false at the
  // first refusal.
  bool CheckStarts();

  // The refusal text for a task whose page does not allow a start.
  static QString NotReadyText(const TAutoTask& task);
  // The refusal text for a task whose action this program does not have.
  static QString UnknownActionText(const TAutoTask& task);

  std::vector<TRunEntry> RunList;
  // Outcome of the last RunTasks.
  int Completed = 0;
  int Failed = 0;  // ended with an error or skipped by its check
  bool Stopped = false;

 private:
  // Creates, names, marks and loads the page of `entry`; null when there is no such action.
  TActionFrameTemplate* CreatePage(const std::string& actionTitle, const std::string& sectionId,
                                   int position);
  void RunOne(TMLThread* thread, const TRunEntry& entry, int position);

  TMailListUtils& engine_;
  const TLines& lines_;
  QPointer<QWidget> pagePanel_;
};

}  // namespace brenvik
