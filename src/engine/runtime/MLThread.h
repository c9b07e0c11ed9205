// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace brenvik {

class IProcessOwner;
class TMLThread;

// An engine operation as the catalogue holds it: called with (thread, owner).
using TOperation = std::function<void(TMLThread*, IProcessOwner*)>;

// A worker thread that runs one operation and frees itself when the run ends. An exception
// that leaves the operation (whose own clean-up and EndProcess have run by then) is handed to
// `onError` with its text; `onFinished` runs last, on the worker thread.
class TMLThread {
 public:
  using TErrorHandler = std::function<void(const std::string&)>;
  using TFinishedHandler = std::function<void()>;

  // Starts the worker at once. The returned pointer is valid until the operation returns.
  static TMLThread* Start(TOperation operation, IProcessOwner* owner, TErrorHandler onError,
                          TFinishedHandler onFinished = {});

  IProcessOwner* Owner() const noexcept { return owner_; }

 private:
  TMLThread(TOperation operation, IProcessOwner* owner, TErrorHandler onError, TFinishedHandler onFinished);
  void Run();

  TOperation operation_;
  IProcessOwner* owner_;
  TErrorHandler onError_;
  TFinishedHandler onFinished_;
};

// Runs `operation` on a new worker (`inThread`) or directly in the calling thread with
// `thread` as its thread.
void StartAction(TMLThread* thread, bool inThread, const TOperation& operation, IProcessOwner* owner,
                 const TMLThread::TErrorHandler& onError, const TMLThread::TFinishedHandler& onFinished = {});

}  // namespace brenvik
