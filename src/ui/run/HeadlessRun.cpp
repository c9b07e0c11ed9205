// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run/HeadlessRun.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/LogFormat.h"
#include "engine/runtime/MLThread.h"
#include "lang/LangTexts.h"
#include "settings/EngineOptions.h"
#include "settings/OptionsState.h"
#include "settings/SettingsLocation.h"
#include "settings/TaskFile.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/run/QtSyncInvoker.h"
#include "ui/run/TaskRunner.h"

namespace brenvik {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

// Ctrl+C asks for a stop; a second one ends the program at once (the default action).
void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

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
  const auto total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

// The phase a stage's status line names, for the bar: "Sorting - Phase 1/2 ..." gives
// "sorting 1/2", "Merging Files a, b ..." gives "merging"; empty for a line that names none.
std::string PhaseOf(std::string_view status) {
  std::string phase;
  size_t i = 0;
  while (i < status.size() && std::isalpha(static_cast<unsigned char>(status[i])))
    phase += static_cast<char>(std::tolower(static_cast<unsigned char>(status[i++])));
  if (phase.size() < 3 || phase == "process") return {};
  // A counter such as "1/2" anywhere in the line.
  for (size_t slash = status.find('/'); slash != std::string_view::npos;
       slash = status.find('/', slash + 1)) {
    size_t from = slash, to = slash + 1;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(status[from - 1]))) --from;
    while (to < status.size() && std::isdigit(static_cast<unsigned char>(status[to]))) ++to;
    if (from < slash && to > slash + 1) return phase + " " + std::string(status.substr(from, to - from));
  }
  return phase;
}

// The progress bar of one stage: its phase, percent, the stage's rate per second and the time
// left.
class TProgressBar {
 public:
  using TClock = std::chrono::steady_clock;

  // Draws the bar when the percent or the phase changed or half a second passed.
  void Show(int percent, uint64_t position, const std::string& phase) {
    const auto now = TClock::now();
    if (percent < percent_ || position < startPosition_ || phase != phase_) Restart(now, position);
    phase_ = phase;
    if (percent == percent_ && now - drawn_ < std::chrono::milliseconds(500)) return;
    percent_ = percent;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string tail;
    if (seconds > 0.5 && position > startPosition_)
      tail += "  " + ShortCount(static_cast<double>(position - startPosition_) / seconds) + "/s";
    if (seconds > 0.5 && percent > 0 && percent < 100)
      tail += "  ETA " + Duration(seconds * (100 - percent) / percent);
    const int filled = std::clamp(percent, 0, 100) * 30 / 100;
    std::fprintf(stderr, "\r%-14.14s [%s%s] %3d%%%-24s", phase_.c_str(),
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(30 - filled), ' ').c_str(), percent, tail.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%80s\r", "");
    std::fflush(stderr);
    shown_ = false;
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
  std::string phase_;
  TClock::time_point start_ = TClock::now();
  TClock::time_point drawn_{};
};

// What the console shows of a process on standard error: log lines, process and status lines,
// a progress bar. Quiet, it holds the log lines back and shows them only when the run fails.
class TConsoleView {
 public:
  TConsoleView(TMLProcess& process, const THeadlessOutput& output)
      : quiet_(output.Quiet),
        progressBar_(output.ProgressBar && !output.Quiet && isatty(STDERR_FILENO) != 0) {
    process.OnLog = [this](TMLProcess&, const std::string& line) { Log(line); };
    process.OnMessage = [this](TMLProcess& p) { Message(p); };
    process.OnProgress = [this](TMLProcess& p) { Progress(p); };
    process.OnBegin = [this](TMLProcess& p) {
      processLine_.clear();
      phase_.clear();
      bar_.Restart(TProgressBar::TClock::now(), p.Position);
    };
    process.OnEnd = [this](TMLProcess& p) {
      bar_.Clear();
      Show(SplitStatusMessage(p.Message).StatusLine + "\n");
      if (p.Failed || p.Terminated()) ShowHeld();
      held_.clear();
    };
  }

  // A log line: shown, or held back when quiet (or captured).
  void Log(const std::string& text) {
    if (capture_) {
      capture_->push_back(text);
      return;
    }
    Show(FormatLogLines(text, std::chrono::system_clock::now()));
  }
  // Shown even when quiet.
  void Error(const std::string& text) {
    if (capture_) {
      capture_->push_back(text);
      return;
    }
    ShowHeld();
    Print(FormatLogLines(text, std::chrono::system_clock::now()));
  }
  // Quiet: the lines held back since the last process ended.
  void ShowHeld() {
    for (const std::string& line : held_) Print(line);
    held_.clear();
  }
  // Log lines go into `lines` instead of the console until Capture(nullptr).
  void Capture(std::vector<std::string>* lines) { capture_ = lines; }

 private:
  // A text the run would show; quiet keeps the last of them for a failure.
  void Show(const std::string& text) {
    if (!quiet_) {
      Print(text);
      return;
    }
    held_.push_back(text);
    if (held_.size() > kHeldLines) held_.pop_front();
  }
  void Print(const std::string& text) {
    bar_.Clear();
    PrintOut(stderr, text);
  }
  void Message(TMLProcess& process) {
    if (process.LogMessage && !process.Message.empty()) Log(process.Message);
    const TStatusParts parts = SplitStatusMessage(process.Message);
    if (parts.HasProcessLine && parts.ProcessLine != processLine_) {
      processLine_ = parts.ProcessLine;
      Show(processLine_ + "\n");
    }
    if (const std::string phase = PhaseOf(parts.StatusLine); !phase.empty()) phase_ = phase;
    Progress(process);
  }
  void Progress(TMLProcess& process) {
    if (progressBar_) bar_.Show(process.Percent, process.Position, phase_);
  }

  static constexpr size_t kHeldLines = 200;
  bool quiet_;
  bool progressBar_;
  TProgressBar bar_;
  std::string processLine_;
  std::string phase_;
  std::deque<std::string> held_;
  std::vector<std::string>* capture_ = nullptr;
};

}  // namespace

struct THeadlessSession::TImpl {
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

const TEngineOptions& THeadlessSession::Options() const {
  return impl_->options_.Stored();
}

TFileName THeadlessSession::WorkFolder() const {
  return ResolveTempDir(impl_->options_.Stored().TempDirectory);
}

void THeadlessSession::Error(const std::string& text) {
  impl_->view_.Error(text);
}

std::string THeadlessSession::Check(const TTaskFile& file) {
  TMailListUtils& engine = impl_->engine_;
  QWidget panel;
  TTaskRunner runner(engine, file.Lines, &panel);
  const QString refusal = runner.Check(file.Tasks);
  if (!refusal.isEmpty()) return refusal.toStdString();
  std::vector<std::string> said;
  impl_->view_.Capture(&said);
  const bool started = runner.CheckStarts();
  impl_->view_.Capture(nullptr);
  if (started) return {};
  std::string text;
  for (const std::string& line : said) text += (text.empty() ? "" : "\n") + line;
  return text.empty() ? "the page cannot start with these options" : text;
}

int THeadlessSession::Run(const TTaskFile& file) {
  TMailListUtils& engine = impl_->engine_;
  QWidget panel;  // the hidden home of the task pages
  TTaskRunner runner(engine, file.Lines, &panel);
  const QString refusal = runner.Check(file.Tasks);
  if (!refusal.isEmpty()) {
    Error(refusal.toStdString());
    return impl_->output_.RefusedStatus;
  }

  InstallInterruptHandler();
  QTimer stopWatch;
  stopWatch.setInterval(100);
  QObject::connect(&stopWatch, &QTimer::timeout, [&engine] {
    if (interrupted.load()) engine.Terminate();
  });
  stopWatch.start();
  TQtSyncInvoker& invoker = impl_->invoker_;
  TMLThread::Start([&runner](TMLThread* thread, IProcessOwner*) { runner.RunTasks(thread); }, &runner,
                   [this, &invoker](const std::string& text) { invoker.Invoke([&] { Error(text); }); },
                   [&invoker] { invoker.Post([] { QCoreApplication::quit(); }); });
  QCoreApplication::exec();
  stopWatch.stop();
  if (runner.Stopped || interrupted.load()) return kRunStopped;
  if (runner.Failed > 0) impl_->view_.ShowHeld();  // quiet: why a task was skipped
  return runner.Failed > 0 ? kRunFailed : kRunCompleted;
}

}  // namespace brenvik
