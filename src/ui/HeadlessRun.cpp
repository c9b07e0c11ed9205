// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HeadlessRun.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/Errors.h"
#include "engine/LogFormat.h"
#include "engine/MLThread.h"
#include "engine/MailListUtils.h"
#include "engine/OptionsState.h"
#include "engine/SettingsLocation.h"
#include "engine/TaskFile.h"
#include "lang/LangTexts.h"
#include "ui/PageCatalogue.h"
#include "ui/QtSyncInvoker.h"
#include "ui/TaskRunner.h"

namespace brenvik {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) { interrupted.store(true); }

// Ctrl+C asks for a stop; a second one ends the program at once (the default action).
void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void PrintOut(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text)
    if (c != '\r') plain += c;
  std::fwrite(plain.data(), 1, plain.size(), stdout);
  std::fflush(stdout);
}

// What the console shows of a process: log lines, process and status lines, a progress bar.
class TConsoleView {
 public:
  explicit TConsoleView(TMLProcess& process) : progressBar_(isatty(STDERR_FILENO) != 0) {
    process.OnLog = [this](TMLProcess&, const std::string& line) { Log(line); };
    process.OnMessage = [this](TMLProcess& p) { Message(p); };
    process.OnProgress = [this](TMLProcess& p) { Progress(p.Percent); };
    process.OnBegin = [this](TMLProcess&) { processLine_.clear(); };
    process.OnEnd = [this](TMLProcess& p) {
      ClearBar();
      PrintOut(SplitStatusMessage(p.Message).StatusLine + "\n");
    };
  }

  void Log(const std::string& text) {
    ClearBar();
    PrintOut(FormatLogLines(text, std::chrono::system_clock::now()));
  }

 private:
  void Message(TMLProcess& process) {
    if (process.LogMessage && !process.Message.empty()) Log(process.Message);
    const TStatusParts parts = SplitStatusMessage(process.Message);
    if (parts.HasProcessLine && parts.ProcessLine != processLine_) {
      processLine_ = parts.ProcessLine;
      ClearBar();
      PrintOut(processLine_ + "\n");
    }
    Progress(process.Percent);
  }
  void Progress(int percent) {
    if (!progressBar_ || percent == shownPercent_) return;
    shownPercent_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(40 - filled), ' ').c_str(), percent);
    std::fflush(stderr);
    barShown_ = true;
  }
  void ClearBar() {
    if (!barShown_) return;
    std::fprintf(stderr, "\r%50s\r", "");
    std::fflush(stderr);
    barShown_ = false;
    shownPercent_ = -1;
  }

  bool progressBar_;
  bool barShown_ = false;
  int shownPercent_ = -1;
  std::string processLine_;
};

}  // namespace

int RunTaskFileHeadless(const std::string& fileName, std::span<const std::string> parameters) {
  RegisterPages();
  const auto& location = TSettingsLocation::Current(parameters);
  TOptionsState options;
  try {
    options.LoadOptions(location.File);
  } catch (const std::exception&) {
    // Unreadable settings leave the default options, as in the desktop program.
  }
  TQtSyncInvoker invoker;
  TMailListUtils engine;
  engine.StoredOptions = &options.Stored();
  engine.SetInvoker(&invoker);
  TConsoleView view(engine.GetProcess());

  TTaskFile file;
  try {
    if (!file.Load(fileName)) {
      view.Log(Text(cFile) + " " + Text(cNotFound) + ": " + fileName);
      return kRunFailed;
    }
  } catch (const std::exception& error) {
    view.Log(ExceptionText(error));
    return kRunFailed;
  }
  if (file.CheckedCount() == 0) {
    view.Log("The task file has no ticked tasks: " + fileName);
    return kRunFailed;
  }
  QWidget panel;  // the hidden home of the task pages
  TTaskRunner runner(engine, file.Lines, &panel);
  const QString refusal = runner.Check(file.Tasks);
  if (!refusal.isEmpty()) {
    view.Log(refusal.toStdString());
    return kRunFailed;
  }

  InstallInterruptHandler();
  QTimer stopWatch;
  stopWatch.setInterval(100);
  QObject::connect(&stopWatch, &QTimer::timeout, [&engine] {
    if (interrupted.load()) engine.Terminate();
  });
  stopWatch.start();
  TMLThread::Start([&runner](TMLThread* thread, IProcessOwner*) { runner.RunTasks(thread); }, &runner,
                   [&view, &invoker](const std::string& text) { invoker.Invoke([&] { view.Log(text); }); },
                   [&invoker] { invoker.Post([] { QCoreApplication::quit(); }); });
  QCoreApplication::exec();
  stopWatch.stop();
  if (runner.Stopped || interrupted.load()) return kRunStopped;
  return runner.Failed > 0 ? kRunFailed : kRunCompleted;
}

}  // namespace brenvik
