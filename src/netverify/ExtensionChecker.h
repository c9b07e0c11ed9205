// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "shared/KaruIntf.h"

namespace brenvik {

class TMLProcess;

// A checker of the extension that lives on the user-interface thread: requests are started
// and their events pumped there (through the process's invoker, the worker waiting), so the
// extension's callbacks never run while the worker touches the engine's buffers. Without an
// invoker everything runs on the calling thread.
class TUiThreadChecker {
 public:
  // Creates the checker (AsyncCheckInit) on the user-interface thread; Ok() tells whether it
  // was created.
  TUiThreadChecker(TMLProcess& process, IKaruExtension& extension);
  // Aborts whatever is still in flight (Terminate and one pump), then closes the checker.
  ~TUiThreadChecker();
  TUiThreadChecker(const TUiThreadChecker&) = delete;
  TUiThreadChecker& operator=(const TUiThreadChecker&) = delete;

  bool Ok() const noexcept { return ok_; }
  // StartAPIRequest on the user-interface thread: 0 started, else failed.
  int32_t StartAPIRequest(const std::u16string& line);
  // Runs the events that are ready, on the user-interface thread.
  void Pump();

 private:
  void OnUiThread(const std::function<void()>& work);

  TMLProcess& process_;
  IKaruExtension& extension_;
  IKaruExtension::TChecker checker_ = nullptr;
  bool ok_ = false;
};

}  // namespace brenvik
