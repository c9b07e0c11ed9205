// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/actions/KaruBridge.h"

#include "engine/MailListUtils.h"
#include "netverify/ExtensionHost.h"
#include "shared/KaruExtSMTPPolicy.h"
#include "shared/KaruText.h"

namespace brenvik {

// createdExtension_ records whether this bridge made the object. Only then does the destructor
// release it and Extension() return it.
TKaruBridge::TKaruBridge(TMailListUtils& engine, TExtensionHost& host) : engine_(engine), host_(host) {
  createdExtension_ = host_.CreateExtension(this);
}

TKaruBridge::~TKaruBridge() {
  if (createdExtension_) host_.ReleaseExtension();
}

IKaruExtension* TKaruBridge::Extension() const noexcept {
  return createdExtension_ ? host_.Extension() : nullptr;
}

// Only IKaru and IKaruUnknown are answered, both with the same pointer. No reference is counted,
// since AddRef here only returns -1.
int32_t TKaruBridge::QueryInterface(const TGUID& iid, void** object) noexcept {
  if (!object) return KARU_E_POINTER;
  if (iid == IID_IKaru || iid == IID_IKaruUnknown) {
    *object = static_cast<IKaru*>(this);
    return KARU_S_OK;
  }
  *object = nullptr;
  return KARU_E_NOINTERFACE;
}

// Null or empty text logs nothing. An exception from the conversion or the log call is kept rather
// than thrown across the boundary.
void TKaruBridge::LogLine(const char16_t* text) noexcept {
  try {
    if (!text || !*text) return;
    engine_.Process->LogNow(Utf16ToUtf8(text));
  } catch (...) {
    KeepError(std::current_exception());
  }
}

int32_t TKaruBridge::Log(const char16_t* text) noexcept {
  LogLine(text);
  return KARU_S_OK;
}

// This goes through the same log path as Log; the text is not marked as an error.
int32_t TKaruBridge::LogError(const char16_t* text) noexcept {
  LogLine(text);
  return KARU_S_OK;
}

int32_t TKaruBridge::WriteOutput(const char16_t* line) noexcept {
  try {
    const std::string text = Utf16ToUtf8(line);
    engine_.AppendOutLine(text.data(), text.size());
  } catch (...) {
    KeepError(std::current_exception());
  }
  return KARU_S_OK;
}

// The counters change before the try, so a failed write still counts the check as finished. With
// OutFile3 closed, kVerifyCatchAll takes the success branch.
int32_t TKaruBridge::VerifyCompleted(const char16_t* sourceLine, int32_t errorCode) noexcept {
  ActiveSessions.fetch_sub(1, std::memory_order_acq_rel);
  CompletedChecks.fetch_add(1, std::memory_order_relaxed);
  try {
    const std::string text = Utf16ToUtf8(sourceLine);
    if (errorCode == kVerifyCatchAll && engine_.OutFile3->IsOpen()) {
      engine_.OutFile3->WriteLine(text);
      engine_.OutFile3->Flush();
    } else if (errorCode == 0 || errorCode == kVerifyCatchAll) {  // catch-all: accepted all the same
      engine_.AppendOutLine(text.data(), text.size());
      engine_.FlushOutBuffer();
      if (engine_.OutFile->IsOpen()) engine_.OutFile->Flush();
    } else if (engine_.OutFile2->IsOpen()) {
      engine_.OutFile2->WriteLine(text);
      engine_.OutFile2->Flush();
    }  // without a file for failed lines the line is dropped
  } catch (...) {
    KeepError(std::current_exception());
  }
  return KARU_S_OK;
}

// Only the first error is kept; later ones are dropped.
void TKaruBridge::KeepError(std::exception_ptr error) noexcept {
  std::lock_guard guard(errorLock_);
  if (!pendingError_) pendingError_ = std::move(error);
}

// The error is taken and cleared under the lock, then raised outside it. This way the lock is not
// held while unwinding, and each error is raised once.
void TKaruBridge::RethrowPendingError() {
  std::exception_ptr error;
  {
    std::lock_guard guard(errorLock_);
    error = std::exchange(pendingError_, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace brenvik
