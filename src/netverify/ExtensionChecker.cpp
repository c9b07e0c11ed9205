// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/ExtensionChecker.h"

#include "engine/runtime/MLProcess.h"
#include "engine/runtime/SyncInvoker.h"

namespace brenvik {

TUiThreadChecker::TUiThreadChecker(TMLProcess& process, IKaruExtension& extension)
    : process_(process), extension_(extension) {
  // ok_ stays false unless AsyncCheckInit returns KARU_S_OK.
  OnUiThread([this] { ok_ = extension_.AsyncCheckInit(&checker_) == KARU_S_OK; });
}

TUiThreadChecker::~TUiThreadChecker() {
  // A destructor must not throw, so any exception from the invoker or the extension is dropped.
  try {
    OnUiThread([this] {
      if (!extension_.IsIdle()) {
        // Left early (an error): no request may report into a later run's output.
        extension_.Terminate();
        // One pump runs any events still queued before the checker closes.
        extension_.AsyncCheckProcessMessages(checker_);
      }
      extension_.AsyncCheckClose(checker_);
    });
  } catch (...) {
  }
}

int32_t TUiThreadChecker::StartAPIRequest(const std::u16string& line) {
  // Starts at a non-zero value, which callers read as failure.
  int32_t result = 1;
  OnUiThread([&] { result = extension_.StartAPIRequest(line.c_str()); });
  return result;
}

void TUiThreadChecker::Pump() {
  OnUiThread([this] { extension_.AsyncCheckProcessMessages(checker_); });
}

// With an invoker, work runs on the user-interface thread while the calling thread waits.
void TUiThreadChecker::OnUiThread(const std::function<void()>& work) {
  if (ISyncInvoker* invoker = process_.Invoker())
    invoker->Invoke(work);
  else
    work();
}

}  // namespace brenvik
