// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run/TaskRunner.h"

#include <memory>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/SyncInvoker.h"
#include "ui/QtText.h"
#include "ui/pages/ActionFrameTemplate.h"

namespace brenvik {

using namespace qtext;

namespace {

// Runs `work` on the user-interface thread and waits for it; directly without an invoker.
void OnUiThread(TMLProcess& process, const std::function<void()>& work) {
  // With an invoker, the calling worker blocks until the work has run on the user-interface
  // thread. Without one, the work runs on the calling thread.
  if (ISyncInvoker* invoker = process.Invoker())
    invoker->Invoke(work);
  else
    work();
}

}  // namespace

TTaskRunner::TTaskRunner(TMailListUtils& engine, const TLines& lines, QWidget* pagePanel)
    : engine_(engine), lines_(lines), pagePanel_(pagePanel) {}

// The refusal Check returns for a ticked task whose page reports IsStartEnabled false.
QString TTaskRunner::NotReadyText(const TAutoTask& task) {
  return QStringLiteral("Can not perform task \"") + Q(task.ActionTitle) +
         QStringLiteral("\" because of not all the required properties where filled properly.\r\n\r\n") +
         QStringLiteral("Task description: ") + Q(task.Description) +
         QStringLiteral("\r\n\r\nProcess terminated.");
}

QString TTaskRunner::UnknownActionText(const TAutoTask& task) {
  return QStringLiteral("Can not perform task \"") + Q(task.ActionTitle) +
         QStringLiteral("\": this version of Brenvik has no action of that name.\r\n\r\n") +
         QStringLiteral("Task description: ") + Q(task.Description) +
         QStringLiteral("\r\n\r\nProcess terminated.");
}

// `position` is 1-based and names the page, for example "TaskFrame3". Check counts every task of
// the file, ticked or not, while CheckStarts and RunTasks count only RunList entries. The `found`
// result of LoadState is ignored.
TActionFrameTemplate* TTaskRunner::CreatePage(const std::string& actionTitle, const std::string& sectionId,
                                              int position) {
  TActionFrameTemplate* page =
      TFrameCatalogue::Instance().CreateActionFrame(actionTitle, &engine_, pagePanel_);
  // An action title the catalogue does not know gives null here.
  if (!page) return nullptr;
  page->setObjectName(QStringLiteral("TaskFrame%1").arg(position));
  page->IsTaskPage = true;
  page->hide();
  bool found = false;
  page->LoadState(sectionId, lines_, found);
  // Pages without a LoadState of their own decide start enabling on the next change of a
  // control; nothing changes a hidden task page, so it is asked now.
  page->CheckStartEnabled();
  return page;
}

QString TTaskRunner::Check(const std::vector<TAutoTask>& tasks) {
  // Cleared first, and cleared again on refusal, so a refused check never leaves a partial list
  // behind.
  RunList.clear();
  for (size_t i = 0; i < tasks.size(); ++i) {
    const TAutoTask& task = tasks[i];
    // An unticked task is skipped but still counts toward the positions of later tasks.
    if (!task.Checked) continue;
    // The page is freed at the end of each loop pass. Check pages serve only the check; RunOne
    // creates fresh ones.
    std::unique_ptr<TActionFrameTemplate> page(
        CreatePage(task.ActionTitle, task.SectionId, static_cast<int>(i) + 1));
    QString refusal;
    if (!page)
      refusal = UnknownActionText(task);
    else if (!page->IsStartEnabled())
      refusal = NotReadyText(task);
    // The first refusal wins, and the tasks after it are not examined.
    if (!refusal.isEmpty()) {
      RunList.clear();
      return refusal;
    }
    RunList.push_back({task.ActionTitle, task.SectionId});
  }
  return {};
}

void TTaskRunner::RunTasks(TMLThread* thread) {
  Completed = Failed = 0;
  Stopped = false;
  TMLProcess& process = engine_.GetProcess();
  // A stop left over from an earlier run must not end this one before it begins.
  process.Terminate(false);
  for (size_t n = 0; n < RunList.size(); ++n) {
    RunOne(thread, RunList[n], static_cast<int>(n) + 1);
    // A stop ends the loop after the current task; the remaining entries are not run.
    if (process.Terminated()) {
      Stopped = true;
      break;
    }
  }
}

bool TTaskRunner::CheckStarts() {
  TMLProcess& process = engine_.GetProcess();
  for (size_t n = 0; n < RunList.size(); ++n) {
    const TRunEntry& entry = RunList[n];
    std::unique_ptr<TActionFrameTemplate> page(
        CreatePage(entry.ActionTitle, entry.SectionId, static_cast<int>(n) + 1));
    if (!page) {
      process.Log("[" + entry.ActionTitle + "] this version of Brenvik has no action of that name.");
      return false;
    }
    bool handed = false;
    // The sink records only whether a non-empty operation was handed over; nothing is run.
    page->OperationSink = [&handed](const TOperation& operation, const TMLThread::TErrorHandler&) {
      handed = static_cast<bool>(operation);
    };
    try {
      // A page that returns true but hands over no operation also counts as a refusal. An
      // exception is logged with the action title and gives false.
      if (!page->Start(nullptr, false, false) || !handed) return false;
    } catch (...) {
      process.Log("[" + entry.ActionTitle + "] " + ExceptionText(std::current_exception()));
      return false;
    }
  }
  return true;
}

void TTaskRunner::RunOne(TMLThread* thread, const TRunEntry& entry, int position) {
  TMLProcess& process = engine_.GetProcess();
  TActionFrameTemplate* page = nullptr;
  TOperation operation;
  TMLThread::TErrorHandler onError;
  bool started = false;
  std::string checkError;
  // Page creation and Start run on the user-interface thread while this worker waits. Results come
  // back through the captured locals, and exceptions are caught inside so they do not cross the
  // invoker.
  OnUiThread(process, [&] {
    try {
      page = CreatePage(entry.ActionTitle, entry.SectionId, position);
      if (!page) return;
      page->OperationSink = [&](const TOperation& op, const TMLThread::TErrorHandler& handler) {
        operation = op;
        onError = handler;
      };
      started = page->Start(thread, false, false);
    } catch (...) {
      checkError = ExceptionText(std::current_exception());
    }
  });
  // Covers an unknown action, a refused start, a start that handed over no operation, and an
  // exception.
  bool failed = !started || !operation;
  if (!page) process.Log("[" + entry.ActionTitle + "] this version of Brenvik has no action of that name.");
  if (!checkError.empty()) process.Log("[" + entry.ActionTitle + "] " + checkError);
  // A stop pressed while the page was checked would be cleared when the operation begins.
  if (process.Terminated()) {
    // The page is freed on the user-interface thread, which owns it; it may be null here.
    OnUiThread(process, [&] { delete page; });
    return;
  }
  if (started && operation) {
    // Records whether the error callback fired. The text is then passed on to the page's handler
    // when it supplied one.
    bool raised = false;
    StartAction(thread, false, operation, page, [&](const std::string& text) {
      raised = true;
      if (onError) onError(text);
    });
    // The task fails when an error was reported or the process flag says it failed.
    failed = raised || process.Failed;
  }
  OnUiThread(process, [&] { delete page; });
  // A task stopped partway counts as neither completed nor failed; RunTasks then sets Stopped.
  if (process.Terminated()) return;
  if (failed)
    ++Failed;
  else
    ++Completed;
}

}  // namespace brenvik
