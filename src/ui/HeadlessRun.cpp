// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HeadlessRun.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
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

// Set by the signal handler and polled by a timer on the main thread, so the handler does nothing
// but an atomic store.
std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

// Ctrl+C asks for a stop; a second one ends the program at once (the default action).
void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // SIGTERM gets the same one-shot handler as SIGINT.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Drops CR so CR LF text prints as plain LF lines. Flushing each write keeps the output in order
// with the progress bar on stderr.
void PrintOut(FILE* stream, const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text)
    if (c != '\r') plain += c;
  std::fwrite(plain.data(), 1, plain.size(), stream);
  std::fflush(stream);
}

// 1234567 -> "1.2M": the rate of a stage whose unit the console does not know.
std::string ShortCount(double value) {
  // Divides by 1000 for each suffix while the value is at least 1000. For example, 45300 becomes
  // 45.3 with "k" and prints as "45k"; one decimal is shown only below 10.
  const char* suffix = "";
  for (const char* next : {"k", "M", "G"}) {
    if (value < 1000) break;
    value /= 1000;
    suffix = next;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 && *suffix ? "%.1f%s" : "%.0f%s", value, suffix);
  return text;
}

std::string Duration(double seconds) {
  // Rounds to the nearest second: 3725.4 gives "1:02:05" and 59.6 gives "1:00".
  const auto total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

// The progress bar of one stage: percent, the stage's rate per second and the time left.
class TProgressBar {
 public:
  using TClock = std::chrono::steady_clock;

  // Draws the bar when the percent changed or half a second passed.
  void Show(int percent, uint64_t position) {
    const auto now = TClock::now();
    // A falling percent or position means a new stage, so the clock and base position restart and
    // the rate and ETA start over.
    if (percent < percent_ || position < startPosition_) Restart(now, position);
    if (percent == percent_ && now - drawn_ < std::chrono::milliseconds(500)) return;
    percent_ = percent;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string tail;
    if (seconds > 0.5 && position > startPosition_)
      tail += "  " + ShortCount(static_cast<double>(position - startPosition_) / seconds) + "/s";
    // The ETA scales the elapsed time by the remaining share: 20 s at 25% gives 60 s, shown as
    // "1:00".
    if (seconds > 0.5 && percent > 0 && percent < 100)
      tail += "  ETA " + Duration(seconds * (100 - percent) / percent);
    // A 30-character bar, so 50% fills 15 '#'. Only the bar is clamped; the number is printed as
    // received.
    const int filled = std::clamp(percent, 0, 100) * 30 / 100;
    // \r returns to the line start. %-24s pads the tail so a shorter tail overwrites the previous
    // one. The whole line is 60 characters.
    std::fprintf(stderr, "\r[%s%s] %3d%%%-24s", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(30 - filled), ' ').c_str(), percent, tail.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void Clear() {
    if (!shown_) return;
    // 64 spaces cover the 60-character bar line.
    std::fprintf(stderr, "\r%64s\r", "");
    std::fflush(stderr);
    shown_ = false;
    // Resetting percent_ makes the next Show draw at once.
    percent_ = -1;
  }
  void Restart(TClock::time_point now, uint64_t position) {
    start_ = now;
    startPosition_ = position;
    percent_ = -1;
  }

 private:
  bool shown_ = false;
  int percent_ = -1;
  uint64_t startPosition_ = 0;
  TClock::time_point start_ = TClock::now();
  TClock::time_point drawn_{};
};

// What the console shows of a process: log lines, process and status lines, a progress bar.
class TConsoleView {
 public:
  TConsoleView(TMLProcess& process, const THeadlessOutput& output)
      : log_(output.Log), progressBar_(output.ProgressBar && isatty(STDERR_FILENO) != 0) {
    process.OnLog = [this](TMLProcess&, const std::string& line) { Log(line); };
    process.OnMessage = [this](TMLProcess& p) { Message(p); };
    process.OnProgress = [this](TMLProcess& p) { Progress(p); };
    process.OnBegin = [this](TMLProcess& p) {
      // Forgetting the last process line makes the next stage print it even if it is unchanged.
      processLine_.clear();
      bar_.Restart(TProgressBar::TClock::now(), p.Position);
    };
    process.OnEnd = [this](TMLProcess& p) {
      bar_.Clear();
      PrintOut(log_, SplitStatusMessage(p.Message).StatusLine + "\n");
    };
  }

  void Log(const std::string& text) {
    bar_.Clear();
    PrintOut(log_, FormatLogLines(text, std::chrono::system_clock::now()));
  }

 private:
  void Message(TMLProcess& process) {
    if (process.LogMessage && !process.Message.empty()) Log(process.Message);
    const TStatusParts parts = SplitStatusMessage(process.Message);
    // Prints the process line only when it changes, not on every message.
    if (parts.HasProcessLine && parts.ProcessLine != processLine_) {
      processLine_ = parts.ProcessLine;
      bar_.Clear();
      PrintOut(log_, processLine_ + "\n");
    }
    Progress(process);
  }
  void Progress(TMLProcess& process) {
    if (progressBar_) bar_.Show(process.Percent, process.Position);
  }

  FILE* log_;
  bool progressBar_;
  TProgressBar bar_;
  std::string processLine_;
};

}  // namespace

struct THeadlessSession::TImpl {
  // Members initialize in declaration order, so engine_ exists before view_ hooks its process.
  // Because engine_ is destroyed before options_, the StoredOptions pointer outlives the engine.
  TImpl(std::span<const std::string> parameters, const THeadlessOutput& output)
      : output_(output), view_(engine_.GetProcess(), output) {
    RegisterPages();
    const auto& location = TSettingsLocation::Current(parameters);
    try {
      options_.LoadOptions(location.File);
    } catch (const std::exception&) {
      // Unreadable settings leave the default options, as in the desktop program.
    }
    engine_.StoredOptions = &options_.Stored();
    engine_.SetInvoker(&invoker_);
  }

  THeadlessOutput output_;
  TOptionsState options_;
  TQtSyncInvoker invoker_;
  TMailListUtils engine_;
  TConsoleView view_;
};

THeadlessSession::THeadlessSession(std::span<const std::string> parameters, const THeadlessOutput& output)
    : impl_(std::make_unique<TImpl>(parameters, output)) {}

THeadlessSession::~THeadlessSession() = default;

TMailListUtils& THeadlessSession::Engine() {
  return impl_->engine_;
}

void THeadlessSession::Log(const std::string& text) {
  impl_->view_.Log(text);
}

int THeadlessSession::Run(const TTaskFile& file) {
  TMailListUtils& engine = impl_->engine_;
  QWidget panel;  // the hidden home of the task pages
  TTaskRunner runner(engine, file.Lines, &panel);
  // A refusal logs its text and returns before any handler or thread starts.
  const QString refusal = runner.Check(file.Tasks);
  if (!refusal.isEmpty()) {
    Log(refusal.toStdString());
    return impl_->output_.RefusedStatus;
  }

  InstallInterruptHandler();
  QTimer stopWatch;
  stopWatch.setInterval(100);
  // Polling every 100 ms turns the flag into engine.Terminate on the main thread, which the signal
  // handler itself cannot call.
  QObject::connect(&stopWatch, &QTimer::timeout, [&engine] {
    if (interrupted.load()) engine.Terminate();
  });
  stopWatch.start();
  TQtSyncInvoker& invoker = impl_->invoker_;
  // Tasks run on the worker thread. Log lines go through the invoker to the main thread, and the
  // finish callback posts quit so exec below returns.
  TMLThread::Start([&runner](TMLThread* thread, IProcessOwner*) { runner.RunTasks(thread); }, &runner,
                   [this, &invoker](const std::string& text) { invoker.Invoke([&] { Log(text); }); },
                   [&invoker] { invoker.Post([] { QCoreApplication::quit(); }); });
  QCoreApplication::exec();
  stopWatch.stop();
  // A stop or interrupt takes precedence over counted failures.
  if (runner.Stopped || interrupted.load()) return kRunStopped;
  return runner.Failed > 0 ? kRunFailed : kRunCompleted;
}

int RunTaskFileHeadless(const std::string& fileName, std::span<const std::string> parameters) {
  THeadlessSession session(parameters, THeadlessOutput{});
  TTaskFile file;
  try {
    // Both a missing file and a load exception are logged and give kRunFailed.
    if (!file.Load(fileName)) {
      session.Log(Text(cFile) + " " + Text(cNotFound) + ": " + fileName);
      return kRunFailed;
    }
  } catch (const std::exception& error) {
    session.Log(ExceptionText(error));
    return kRunFailed;
  }
  // A file with no ticked tasks fails before anything runs.
  if (file.CheckedCount() == 0) {
    session.Log("The task file has no ticked tasks: " + fileName);
    return kRunFailed;
  }
  return session.Run(file);
}

}  // namespace brenvik
