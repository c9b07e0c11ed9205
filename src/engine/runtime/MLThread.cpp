// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/MLThread.h"

#include <memory>
#include <thread>

#include "engine/runtime/Errors.h"

namespace brenvik {

TMLThread::TMLThread(TOperation operation, IProcessOwner* owner, TErrorHandler onError,
                     TFinishedHandler onFinished)
    : operation_(std::move(operation)),
      owner_(owner),
      onError_(std::move(onError)),
      onFinished_(std::move(onFinished)) {}

TMLThread* TMLThread::Start(TOperation operation, IProcessOwner* owner, TErrorHandler onError,
                            TFinishedHandler onFinished) {
  // The thread takes ownership, so the object is deleted when the lambda ends, after Run and
  // onFinished have returned.
  std::unique_ptr<TMLThread> self(
      new TMLThread(std::move(operation), owner, std::move(onError), std::move(onFinished)));
  TMLThread* raw = self.get();
  // Nobody joins the detached worker; the returned pointer is the only handle and goes stale once
  // the lambda ends.
  std::thread([self = std::move(self)]() mutable { self->Run(); }).detach();
  return raw;
}

void TMLThread::Run() {
  try {
    operation_(this, owner_);
  } catch (...) {
    if (onError_) onError_(ExceptionText(std::current_exception()));
  }
  // Runs whether or not the operation threw, and after any error report.
  if (onFinished_) onFinished_();
}

void StartAction(TMLThread* thread, bool inThread, const TOperation& operation, IProcessOwner* owner,
                 const TMLThread::TErrorHandler& onError, const TMLThread::TFinishedHandler& onFinished) {
  if (inThread) {
    TMLThread::Start(operation, owner, onError, onFinished);
    return;
  }
  // The direct path mirrors Run, so both modes report errors and finish in the same order.
  try {
    operation(thread, owner);
  } catch (...) {
    if (onError) onError(ExceptionText(std::current_exception()));
  }
  if (onFinished) onFinished();
}

}  // namespace brenvik
