// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace brenvik {

class TKaruExtImpl;

// Anything in progress that the extension object lists (a check, an HTTP request). Tasks are
// held by shared pointers: the object's list keeps a task alive while it runs, and every
// network handler of the task holds it while the handler runs, so a task that completes
// inside one of its own handlers is freed only when that handler returns.
class TKaruExtTask : public std::enable_shared_from_this<TKaruExtTask> {
 public:
  virtual ~TKaruExtTask() = default;
  // The owner is going away: forget it and close every connection without reporting.
  virtual void Detach() noexcept = 0;
};

// One asynchronous check (a mailbox check or a DNS lookup). All its events arrive on the
// thread that started it. It reports exactly one result to its owner: through Complete,
// TimedOut or FailWithException, whichever comes first; later events are ignored.
class TKaruExtCli : public TKaruExtTask {
 public:
  using TClock = std::chrono::steady_clock;

  TKaruExtCli(TKaruExtImpl* owner, std::u16string srcLine);

  // The next step of the check's state machine after a step ended (`ok` = it succeeded).
  virtual void NextStep(bool ok) = 0;
  // Marks the state machine as done.
  virtual void SetDoneStep() = 0;

  // The check ran out of time: logs "Timed out" as an error and completes with -6.
  void TimedOut();
  // Reports VerifyErrorCode / VerifyErrorMessage to the owner, leaves its list and closes the
  // check's connections. Does nothing the second time.
  void Complete();
  // Logs the error's text as an error and completes with -3 and that text.
  void FailWithException(const std::exception_ptr& error);
  // Ends the check without reporting anything (its start failed and the caller reports).
  void Discard() noexcept;
  void Detach() noexcept override;

  bool Completed() const noexcept { return completed_; }
  // True while the check waits on purpose (for a retry, a free session or another check's
  // answer): the time limit does not run then.
  virtual bool Waiting() const noexcept { return false; }
  // The time limit starts again (the check resumes after a wait).
  void RestartClock() noexcept { StartTime = TClock::now(); }

  const std::u16string SrcLine;  // the line exactly as the host passed it
  int32_t VerifyErrorCode = -1;
  std::string VerifyErrorMessage = "Unknown error";
  TClock::time_point StartTime;

 protected:
  // Closes the check's sockets and cancels its pending operations.
  virtual void CloseConnections() noexcept = 0;
  TKaruExtImpl* Owner() const noexcept { return owner_; }

 private:
  TKaruExtImpl* owner_;
  bool completed_ = false;
};

}  // namespace brenvik
