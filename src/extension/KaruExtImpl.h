// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "extension/CSVParser.h"
#include "extension/CatchAllCache.h"
#include "extension/KaruExtDNSRequest.h"
#include "extension/MXGate.h"
#include "shared/KaruExtHTTPRequest.h"
#include "shared/KaruExtHTTPResponse.h"
#include "shared/KaruExtSMTPPolicy.h"
#include "shared/KaruExtSMTPRequest.h"
#include "shared/KaruIntf.h"

namespace brenvik {

class TKaruExtTask;

// The extension object: turns the host's source lines into asynchronous checks and requests
// and reports their results through the host's IKaru. It has no thread of its own: checks run
// on the thread that starts them, driven by that thread's checker (AsyncCheckProcessMessages).
class TKaruExtImpl final : public IKaruExtension {
 public:
  static constexpr int32_t kMaxSourceColumns = 500;

  // Creates the object with one reference held by the caller (released through Release()).
  static IKaruExtension* Create(IKaru* host);

  // --- IKaruUnknown
  int32_t QueryInterface(const TGUID& iid, void** object) noexcept override;
  int32_t AddRef() noexcept override;
  int32_t Release() noexcept override;
  // --- IKaruExtension
  int32_t Initialize() noexcept override;
  int32_t SetSetting(const char16_t* name, const char16_t* value) noexcept override;
  int32_t BeginSource(const char16_t* fileName) noexcept override;
  int32_t IsIdle() noexcept override;
  int32_t Terminate() noexcept override;
  int32_t StartAPIRequest(const char16_t* sourceLine) noexcept override;
  int32_t StartEmailCheck(const char16_t* sourceLine) noexcept override;
  int32_t StartDomainCheck(const char16_t* sourceLine) noexcept override;
  int32_t AsyncCheckInit(TChecker* checker) noexcept override;
  int32_t AsyncCheckClose(TChecker checker) noexcept override;
  int32_t AsyncCheckProcessMessages(TChecker checker) noexcept override;
  int32_t AsyncCheckWaitMessages(TChecker checker, int32_t milliseconds) noexcept override;

  // --- for the checks
  // The only path by which a check's result reaches the host. With OutFailReason on, a
  // failed line gets ",ERROR", the signed code, "," and the message (line breaks as blanks).
  void VerifyCompleted(const std::u16string& sourceLine, int32_t errorCode, const std::string& errorMessage);
  // UTF-8 log lines to the host (empty text is ignored by the host).
  void Log(std::string_view text);
  void LogError(std::string_view text);
  // One result line for the host's main output.
  void WriteOutput(std::string_view line);
  void AddCli(std::shared_ptr<TKaruExtTask> task);
  void RemoveCli(const TKaruExtTask* task);
  // Run after every pump: after Terminate, every HTTP request in flight is aborted (reported as
  // failed); then the time-out sweep: every check older than CheckTimeLimit() whole seconds is
  // timed out (HTTP requests have time-outs of their own).
  void AfterProcessMessages();
  // Seconds a check may run: TimeoutCheck when above 0, else 30 for TimeoutConnect <= 0,
  // TimeoutConnect * 2 from 10 on, TimeoutConnect + 10 for 1..9.
  static int32_t CheckTimeLimit(const TKaruExtSMTPRequest& settings) noexcept;
  bool Terminated() const noexcept { return FTerminated.load(std::memory_order_relaxed); }
  size_t CliCount() const;

  TKaruExtHTTPRequest FHTTPRequest;
  TKaruExtHTTPResponse FHTTPResponse;
  TKaruExtDNSRequest FDNSRequest;
  TKaruExtSMTPRequest FSMTPRequest;
  // The run's policy for large lists and what the run has learnt so far; Initialize() puts
  // them back to "off" and "nothing known".
  TKaruExtSMTPPolicy FSMTPPolicy;
  TMXGate FMXGate;
  TCatchAllCache FCatchAll;

 private:
  explicit TKaruExtImpl(IKaru* host);
  ~TKaruExtImpl();

  // Parses the line; false (after the "Empty source line" log when `logIt`) when it has no
  // column. `firstColumn` gets the first column as UTF-8.
  void AbortRequests();
  // Lets checks that wait under the run's policy go on (or end after a stop).
  void PollWaitingChecks();
  bool ParseSource(const std::u16string& line, bool logIt, std::string& firstColumn);
  // Reports an error raised while a check was being started: logged, -3, result 1.
  int32_t StartFailed(const std::u16string& line, const std::exception_ptr& error);

  IKaru* const FLM;
  std::atomic<int32_t> refCount_{0};
  TCSVParser FSourceCSVParser{kMaxSourceColumns};
  mutable std::mutex cliLock_;  // IsIdle may be asked from another thread than the checks run on
  std::vector<std::shared_ptr<TKaruExtTask>> FCliList;
  std::atomic<bool> FTerminated{false};
};

}  // namespace brenvik
