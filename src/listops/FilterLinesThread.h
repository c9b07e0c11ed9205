// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/runtime/Event.h"
#include "listops/FilterBlockContext.h"

namespace brenvik {

// One matching thread of the block filter. It runs from creation, waiting for its start event;
// each start marks the range it was given with its own context and sets the done event. An
// exception in marking is kept as the thread's error text (at most 1024 characters) instead of
// ending the thread. The destructor stops and joins it.
class TFilterLinesThread {
 public:
  explicit TFilterLinesThread(std::unique_ptr<TFilterBlockContext> context);
  ~TFilterLinesThread();
  TFilterLinesThread(const TFilterLinesThread&) = delete;
  TFilterLinesThread& operator=(const TFilterLinesThread&) = delete;

  // Hands the thread `count` lines to mark and starts it. REQUIRES: the previous range is done.
  void Start(TFilterLine* lines, size_t count);
  // Waits until the started range is marked.
  void WaitDone() { done_.Wait(); }
  // After WaitDone: whether marking raised, and its message.
  bool Failed() const noexcept { return failed_; }
  const std::string& ErrorText() const noexcept { return error_; }

 private:
  void Run();

  std::unique_ptr<TFilterBlockContext> context_;
  TEvent start_{false};
  TEvent done_{false};
  std::atomic<bool> terminated_{false};
  TFilterLine* lines_ = nullptr;
  size_t count_ = 0;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace brenvik
