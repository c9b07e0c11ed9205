// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/runtime/Event.h"

namespace brenvik {

class ISyncInvoker;
class TMLThread;

// Whoever started an action (a page, the automation runner); handlers reach it through
// TMLProcess::Owner.
class IProcessOwner {
 public:
  virtual ~IProcessOwner() = default;
};

// The process record of the running action: status message, progress, log and completion.
// The action's thread calls the operations; when Thread is set, every notification runs on the
// user-interface thread through the invoker while the action's thread waits. Terminate() may
// be called from any thread.
class TMLProcess {
 public:
  using THandler = std::function<void(TMLProcess&)>;
  using TLogHandler = std::function<void(TMLProcess&, const std::string&)>;
  using TClock = std::chrono::system_clock;

  TMLThread* Thread = nullptr;
  IProcessOwner* Owner = nullptr;
  std::string Name;
  TClock::time_point StartTime{};
  TClock::time_point EndTime{};
  std::string Message;
  bool LogMessage = false;
  uint64_t Position = 0;
  int64_t Total = 0;
  int Percent = 0;
  // Set when the last process ended with an error (the completion message says so).
  bool Failed = false;

  THandler OnBegin, OnEnd, OnMessage, OnProgress;
  TLogHandler OnLog;

  // The invoker that hands notifications to the user-interface thread; none = direct calls.
  void SetInvoker(ISyncInvoker* invoker) noexcept { invoker_ = invoker; }
  ISyncInvoker* Invoker() const noexcept { return invoker_; }

  void BeginProcess(TMLThread* thread, IProcessOwner* owner, const std::string& name);
  // Ends the process: "Process terminated." after a stop, "Process failed." after an error
  // (`failed`), else "Process completed." with the summary behind it.
  void EndProcess(const std::string& summary, bool failed = false);
  void BeginStage(const std::string& text, int64_t total);
  void SetProgress(uint64_t position);
  void AddProgress(uint64_t delta) { SetProgress(Position + delta); }
  void SetMessage(const std::string& text, bool logIt);
  void SetStageText(const std::string& text);
  void Log(const std::string& line);
  // Calls the log handler without waiting: through the invoker's queue when there is one.
  void LogNow(const std::string& line);

  void Terminate(bool flag);
  bool Terminated() const noexcept { return terminated_.load(std::memory_order_relaxed); }
  TEvent& StopEvent() noexcept { return stopEvent_; }

  // The action skeleton: BeginProcess, `body` (returns the summary), EndProcess. An exception
  // from `body` ends the process as failed and is passed on to the caller.
  void Run(TMLThread* thread, IProcessOwner* owner, const std::string& name,
           const std::function<std::string()>& body);

 private:
  void Raise(const THandler& handler);
  // Raises `handler` through the invoker when `thread` (the action's worker) is set.
  void RaiseFrom(const TMLThread* thread, const THandler& handler);
  void RaiseLog(const std::string& line);

  ISyncInvoker* invoker_ = nullptr;
  std::atomic<bool> terminated_{false};
  TEvent stopEvent_{true, false};
};

// Shared formatting of counts and percentages.
// 1234567 -> "1 234 567".
std::string FormatCount(uint64_t value);
// "NaN" for a zero total; otherwise part*100/total with two decimals and "%"; a value below
// 0.01 keeps its decimals up to the first significant digit (0.0034 -> "0.003%"). Rounding is
// half to even at the last shown digit.
std::string FormatPercent(uint64_t total, uint64_t part);

}  // namespace brenvik
