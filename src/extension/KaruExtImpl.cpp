// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtImpl.h"

#include <algorithm>

#include "extension/AsyncChecker.h"
#include "extension/ErrorText.h"
#include "extension/KaruExtCli.h"
#include "extension/KaruExtDNSCli.h"
#include "extension/KaruExtHTTPCli.h"
#include "extension/KaruExtSMTPCli.h"
#include "shared/KaruText.h"

namespace brenvik {

IKaruExtension* TKaruExtImpl::Create(IKaru* host) {
  // COM-style object: its life is governed by AddRef/Release, which frees it.
  auto* object = new TKaruExtImpl(host);
  object->AddRef();
  return object;
}

TKaruExtImpl::TKaruExtImpl(IKaru* host) : FLM(host) {
  if (FLM) FLM->AddRef();
}

TKaruExtImpl::~TKaruExtImpl() {
  // Checks still running are not reported any more: nobody would pump them.
  std::vector<std::shared_ptr<TKaruExtTask>> tasks;
  {
    std::lock_guard guard(cliLock_);
    tasks.swap(FCliList);
  }
  for (const auto& task : tasks) task->Detach();
  tasks.clear();
  if (FLM) FLM->Release();
}

int32_t TKaruExtImpl::QueryInterface(const TGUID& iid, void** object) noexcept {
  if (!object) return KARU_E_POINTER;
  if (iid == IID_IKaruExtension || iid == IID_IKaruUnknown) {
    *object = static_cast<IKaruExtension*>(this);
    AddRef();
    return KARU_S_OK;
  }
  *object = nullptr;
  return KARU_E_NOINTERFACE;
}

int32_t TKaruExtImpl::AddRef() noexcept {
  return refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t TKaruExtImpl::Release() noexcept {
  const int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;  // the last reference frees the object (COM rule)
  return count;
}

int32_t TKaruExtImpl::Initialize() noexcept {
  try {
    FSMTPPolicy.Reset();
    FMXGate.Reset();
    FCatchAll.Reset();
  } catch (...) {
  }
  return KARU_S_OK;
}

int32_t TKaruExtImpl::SetSetting(const char16_t* name, const char16_t* value) noexcept {
  try {
    const std::string key = Utf16ToUtf8(name);
    const std::string text = Utf16ToUtf8(value);
    const std::string_view view = key;
    bool accepted = false;
    if (view.starts_with("HTTPRequest."))
      accepted = FHTTPRequest.ReadSetting(key, text);
    else if (view.starts_with("HTTPResponse."))
      accepted = FHTTPResponse.ReadSetting(key, text);
    else if (view.starts_with("DNSRequest."))
      accepted = FDNSRequest.ReadSetting(key, text);
    else if (view.starts_with("SMTPRequest."))
      accepted = FSMTPRequest.ReadSetting(key, text);
    else if (view.starts_with("SMTPPolicy."))
      accepted = FSMTPPolicy.ReadSetting(key, text);
    return accepted ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

int32_t TKaruExtImpl::BeginSource(const char16_t*) noexcept {
  FTerminated.store(false, std::memory_order_relaxed);
  FSourceCSVParser.Reset(true);
  return KARU_S_OK;
}

int32_t TKaruExtImpl::IsIdle() noexcept {
  std::lock_guard guard(cliLock_);
  return FCliList.empty() ? 1 : 0;
}

int32_t TKaruExtImpl::Terminate() noexcept {
  FTerminated.store(true, std::memory_order_relaxed);
  return KARU_S_OK;
}

int32_t TKaruExtImpl::StartAPIRequest(const char16_t* sourceLine) noexcept {
  try {
    FSourceCSVParser.ParseLine(sourceLine ? std::u16string_view(sourceLine) : std::u16string_view());
    TColumnValues columns;
    columns.reserve(static_cast<size_t>(FSourceCSVParser.ColumnCount()));
    for (int32_t i = 0; i < FSourceCSVParser.ColumnCount(); ++i)
      columns.push_back(Utf16ToUtf8(FSourceCSVParser.GetColumnValue(i)));
    auto cli = std::make_shared<TKaruExtHTTPCli>(this, std::move(columns));
    AddCli(cli);
    try {
      cli->Start();
    } catch (...) {
      cli->Detach();
      RemoveCli(cli.get());
      throw;
    }
    return 0;
  } catch (...) {
    try {
      LogError(FormatErrorText(std::current_exception()));
    } catch (...) {
    }
    return 1;
  }
}

bool TKaruExtImpl::ParseSource(const std::u16string& line, bool logIt, std::string& firstColumn) {
  FSourceCSVParser.ParseLine(line);
  if (FSourceCSVParser.ColumnCount() == 0) {
    if (logIt) Log("Empty source line");
    return false;
  }
  firstColumn = Utf16ToUtf8(FSourceCSVParser.GetColumnValue(0));
  return true;
}

int32_t TKaruExtImpl::StartFailed(const std::u16string& line, const std::exception_ptr& error) {
  try {
    const std::string text = FormatErrorText(error);
    LogError(text);
    VerifyCompleted(line, -3, text);
  } catch (...) {
  }
  return 1;
}

int32_t TKaruExtImpl::StartEmailCheck(const char16_t* sourceLine) noexcept {
  std::u16string line;
  try {
    line = sourceLine ? sourceLine : u"";
    std::string email;
    if (!ParseSource(line, FSMTPRequest.OutSMTPLog, email)) return 1;
    if (email.find('@') == std::string::npos) {
      if (FSMTPRequest.OutSMTPLog) Log("Bad email");
      VerifyCompleted(line, -2, "Bad email");
      return 1;
    }
    const std::string domain = email.substr(email.find('@') + 1);
    auto cli = std::make_shared<TKaruExtSMTPCli>(this, line, std::move(email));
    AddCli(cli);
    cli->Start(domain);  // a failure to start ends the check itself (-3), reported once
    return 0;
  } catch (...) {
    return StartFailed(line, std::current_exception());
  }
}

int32_t TKaruExtImpl::StartDomainCheck(const char16_t* sourceLine) noexcept {
  std::u16string line;
  try {
    line = sourceLine ? sourceLine : u"";
    std::string domain;
    if (!ParseSource(line, FDNSRequest.OutDNSLog, domain)) return 1;
    auto cli = std::make_shared<TKaruExtDNSCli>(this, line, domain);
    AddCli(cli);
    try {
      if (FDNSRequest.RequestType == dnsReqMX)
        cli->StartMX();
      else
        cli->StartA();
    } catch (...) {
      // Reported once, below: the check itself ends silently.
      cli->Discard();
      RemoveCli(cli.get());
      throw;
    }
    return 0;
  } catch (...) {
    return StartFailed(line, std::current_exception());
  }
}

int32_t TKaruExtImpl::AsyncCheckInit(TChecker* checker) noexcept {
  try {
    auto created = std::make_unique<TAsyncChecker>(*this);
    if (checker) *checker = created.release();
    return KARU_S_OK;
  } catch (...) {
    if (checker) *checker = nullptr;
    return KARU_E_ABORT;
  }
}

int32_t TKaruExtImpl::AsyncCheckClose(TChecker checker) noexcept {
  std::unique_ptr<TAsyncChecker> owned(static_cast<TAsyncChecker*>(checker));
  return KARU_S_OK;
}

int32_t TKaruExtImpl::AsyncCheckWaitMessages(TChecker checker, int32_t milliseconds) noexcept {
  if (!checker) return KARU_E_POINTER;
  try {
    return static_cast<TAsyncChecker*>(checker)->WaitMessages(
        std::chrono::milliseconds(std::max(milliseconds, 0)));
  } catch (...) {
    try {
      LogError(FormatErrorText(std::current_exception()));
    } catch (...) {
    }
    return KARU_S_OK;
  }
}

int32_t TKaruExtImpl::AsyncCheckProcessMessages(TChecker checker) noexcept {
  if (!checker) return KARU_E_POINTER;
  try {
    return static_cast<TAsyncChecker*>(checker)->ProcessMessages();
  } catch (...) {
    try {
      LogError(FormatErrorText(std::current_exception()));
    } catch (...) {
    }
    return KARU_S_OK;
  }
}

void TKaruExtImpl::VerifyCompleted(const std::u16string& sourceLine, int32_t errorCode,
                                   const std::string& errorMessage) {
  if (!FLM) return;
  if (errorCode == 0 || !FSMTPRequest.OutFailReason) {
    FLM->VerifyCompleted(sourceLine.c_str(), errorCode);
    return;
  }
  std::string suffix = ",ERROR";
  if (errorCode >= 0) suffix += '+';
  suffix += std::to_string(errorCode) + ',' + OneLineText(errorMessage);
  FLM->VerifyCompleted((sourceLine + Utf8ToUtf16(suffix)).c_str(), errorCode);
}

void TKaruExtImpl::Log(std::string_view text) {
  if (FLM) FLM->Log(Utf8ToUtf16(text).c_str());
}

void TKaruExtImpl::WriteOutput(std::string_view line) {
  if (FLM) FLM->WriteOutput(Utf8ToUtf16(line).c_str());
}

void TKaruExtImpl::LogError(std::string_view text) {
  if (FLM) FLM->LogError(Utf8ToUtf16(text).c_str());
}

void TKaruExtImpl::AddCli(std::shared_ptr<TKaruExtTask> task) {
  std::lock_guard guard(cliLock_);
  FCliList.push_back(std::move(task));
}

void TKaruExtImpl::RemoveCli(const TKaruExtTask* task) {
  std::lock_guard guard(cliLock_);
  const auto it = std::find_if(FCliList.begin(), FCliList.end(),
                               [task](const auto& entry) { return entry.get() == task; });
  if (it != FCliList.end()) FCliList.erase(it);
}

void TKaruExtImpl::AbortRequests() {
  // Collected first: aborting a request removes it from the list.
  std::vector<std::shared_ptr<TKaruExtHTTPCli>> requests;
  {
    std::lock_guard guard(cliLock_);
    for (const auto& task : FCliList)
      if (auto request = std::dynamic_pointer_cast<TKaruExtHTTPCli>(task))
        requests.push_back(std::move(request));
  }
  for (const auto& request : requests) request->Abort();
}

size_t TKaruExtImpl::CliCount() const {
  std::lock_guard guard(cliLock_);
  return FCliList.size();
}

int32_t TKaruExtImpl::CheckTimeLimit(const TKaruExtSMTPRequest& settings) noexcept {
  if (settings.TimeoutCheck > 0) return settings.TimeoutCheck;
  const int32_t connect = settings.TimeoutConnect;
  if (connect <= 0) return 30;
  if (connect >= 10) return connect > INT32_MAX / 2 ? INT32_MAX : connect * 2;
  return connect + 10;
}

void TKaruExtImpl::PollWaitingChecks() {
  if (!FSMTPPolicy.CatchAll && FSMTPPolicy.RetryCount <= 0 && FSMTPPolicy.MXSessions <= 0) return;
  // Collected first: a check that goes on or ends may leave the list. List order is start
  // order, so the checks waiting longest get a free session first.
  std::vector<std::shared_ptr<TKaruExtSMTPCli>> waiting;
  {
    std::lock_guard guard(cliLock_);
    for (const auto& task : FCliList)
      if (auto cli = std::dynamic_pointer_cast<TKaruExtSMTPCli>(task); cli && cli->Waiting())
        waiting.push_back(std::move(cli));
  }
  const auto now = TKaruExtCli::TClock::now();
  for (const auto& cli : waiting) cli->Poll(now, Terminated());
}

void TKaruExtImpl::AfterProcessMessages() {
  if (Terminated()) AbortRequests();
  PollWaitingChecks();
  const auto limit = std::chrono::seconds(CheckTimeLimit(FSMTPRequest));
  const auto now = TKaruExtCli::TClock::now();
  // Collected first: timing a check out removes it from the list.
  std::vector<std::shared_ptr<TKaruExtCli>> expired;
  {
    std::lock_guard guard(cliLock_);
    for (const auto& task : FCliList) {
      auto cli = std::dynamic_pointer_cast<TKaruExtCli>(task);
      if (cli && !cli->Waiting() &&
          std::chrono::duration_cast<std::chrono::seconds>(now - cli->StartTime) >= limit)
        expired.push_back(std::move(cli));
    }
  }
  for (const auto& cli : expired) cli->TimedOut();
}

}  // namespace brenvik
