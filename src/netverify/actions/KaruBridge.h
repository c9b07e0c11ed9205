// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <exception>
#include <mutex>

#include "shared/KaruExtHTTPRequest.h"
#include "shared/KaruExtHTTPResponse.h"
#include "shared/KaruExtSMTPRequest.h"
#include "shared/KaruIntf.h"

namespace brenvik {

class TExtensionHost;
class TMailListUtils;

// The engine's side of the extension boundary: its IKaru, the extension object it created
// and the engine's own copies of the settings records. Owned by the engine; created with it
// and destroyed first, which releases the extension object.
//
// Callbacks arrive on the thread that drives the extension's events (the "Verify Emails"
// worker inside AsyncCheckProcessMessages, or the user-interface thread for "Call API"), one
// at a time, so the output buffers they write have a single writer. Log lines go to the log
// handler through the invoker's queue without waiting, so no widget is touched off the
// user-interface thread and the worker never blocks on it.
class TKaruBridge final : public IKaru {
 public:
  // Creates the extension object through `host` when the library is loaded and no object
  // exists yet.
  TKaruBridge(TMailListUtils& engine, TExtensionHost& host);
  ~TKaruBridge();
  TKaruBridge(const TKaruBridge&) = delete;
  TKaruBridge& operator=(const TKaruBridge&) = delete;

  // --- IKaruUnknown: the engine's life is not governed by references.
  int32_t QueryInterface(const TGUID& iid, void** object) noexcept override;
  int32_t AddRef() noexcept override { return -1; }
  int32_t Release() noexcept override { return -1; }
  // --- IKaru
  int32_t Log(const char16_t* text) noexcept override;
  int32_t WriteOutput(const char16_t* line) noexcept override;
  int32_t LogError(const char16_t* text) noexcept override;
  int32_t VerifyCompleted(const char16_t* sourceLine, int32_t errorCode) noexcept override;

  // The extension object, or null when the library is not loaded ("Extension is not loaded.").
  IKaruExtension* Extension() const noexcept;
  bool ExtensionLoaded() const noexcept { return Extension() != nullptr; }

  // Checks admitted and not yet completed; VerifyCompleted counts down.
  std::atomic<int32_t> ActiveSessions{0};
  // Checks completed since the run began (for the rate); VerifyCompleted counts up.
  std::atomic<uint64_t> CompletedChecks{0};

  // The engine's settings records for "Call API" (sent with SetExtSettings).
  TKaruExtHTTPRequest HTTPRequest;
  TKaruExtHTTPResponse HTTPResponse;
  TKaruExtSMTPRequest SMTPRequest;

  // A write error inside a callback cannot cross the boundary; it is kept here and the
  // running action raises it after its next pump. Rethrows and clears it, if any.
  void RethrowPendingError();

 private:
  void KeepError(std::exception_ptr error) noexcept;
  void LogLine(const char16_t* text) noexcept;

  TMailListUtils& engine_;
  TExtensionHost& host_;
  bool createdExtension_ = false;
  std::mutex errorLock_;
  std::exception_ptr pendingError_;
};

}  // namespace brenvik
