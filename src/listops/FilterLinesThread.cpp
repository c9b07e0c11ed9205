// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/FilterLinesThread.h"

#include "engine/runtime/Errors.h"

namespace brenvik {

TFilterLinesThread::TFilterLinesThread(std::unique_ptr<TFilterBlockContext> context)
    : context_(std::move(context)), thread_([this] { Run(); }) {}

TFilterLinesThread::~TFilterLinesThread() {
  // Set before the start event, so the woken thread returns instead of marking.
  terminated_ = true;
  start_.Set();
  thread_.join();
}

void TFilterLinesThread::Start(TFilterLine* lines, size_t count) {
  lines_ = lines;
  count_ = count;
  start_.Set();
}

void TFilterLinesThread::Run() {
  for (;;) {
    start_.Wait();
    if (terminated_) return;
    failed_ = false;
    try {
      context_->MarkLines(lines_, count_);
    } catch (...) {
      constexpr size_t kMaxErrorText = 1024;
      // The error text is kept and done_ is still set below, so WaitDone returns and the thread
      // waits for its next start.
      error_ = ExceptionText(std::current_exception()).substr(0, kMaxErrorText);
      failed_ = true;
    }
    done_.Set();
  }
}

}  // namespace brenvik
