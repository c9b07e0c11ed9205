// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brenvik {

// A manual- or auto-reset event. Fd() is an eventfd that is readable exactly while the event
// is set, so that socket waits with poll() can be cut short by it.
class TEvent {
 public:
  explicit TEvent(bool manualReset = true, bool initiallySet = false);
  ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // Waits until set; an auto-reset event is reset by the wait that sees it. Returns false on
  // time-out.
  bool Wait(std::chrono::milliseconds timeout);
  void Wait();
  int Fd() const noexcept { return fd_; }

 private:
  void SignalFd();
  void DrainFd();

  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool manualReset_;
  bool set_;
  int fd_ = -1;
};

}  // namespace brenvik
