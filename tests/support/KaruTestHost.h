// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A program side of the extension boundary for tests: records everything the extension
// reports, and drives an extension object's checks the way the program does.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shared/KaruIntf.h"
#include "shared/KaruRef.h"
#include "shared/KaruText.h"

namespace brenvik::test {

class TKaruTestHost final : public IKaru {
 public:
  struct TCompletion {
    std::string Line;
    int32_t Code;
  };

  int32_t QueryInterface(const TGUID& iid, void** object) noexcept override {
    *object = iid == IID_IKaru || iid == IID_IKaruUnknown ? static_cast<IKaru*>(this) : nullptr;
    return *object ? KARU_S_OK : KARU_E_NOINTERFACE;
  }
  int32_t AddRef() noexcept override { return -1; }
  int32_t Release() noexcept override { return -1; }
  int32_t Log(const char16_t* text) noexcept override { return Keep(Logs, text); }
  int32_t WriteOutput(const char16_t* line) noexcept override { return Keep(Outputs, line); }
  int32_t LogError(const char16_t* text) noexcept override { return Keep(Errors, text); }
  int32_t VerifyCompleted(const char16_t* sourceLine, int32_t errorCode) noexcept override {
    Completions.push_back({Utf16ToUtf8(sourceLine), errorCode});
    return KARU_S_OK;
  }

  std::vector<std::string> Logs, Outputs, Errors;
  std::vector<TCompletion> Completions;

 private:
  static int32_t Keep(std::vector<std::string>& list, const char16_t* text) {
    list.push_back(Utf16ToUtf8(text));
    return KARU_S_OK;
  }
};

// An extension object with a checker on the calling thread, released at the end.
class TExtensionDriver {
 public:
  explicit TExtensionDriver(IKaruExtension* adopted) : extension_(adopted) {
    EXPECT_EQ(extension_->AsyncCheckInit(&checker_), 0);
  }
  ~TExtensionDriver() { extension_->AsyncCheckClose(checker_); }

  IKaruExtension* operator->() const { return extension_.Get(); }
  IKaruExtension* Get() const { return extension_.Get(); }
  IKaruExtension::TChecker Checker() const { return checker_; }

  int32_t Set(std::string_view name, std::string_view value) {
    return extension_->SetSetting(Utf8ToUtf16(name).c_str(), Utf8ToUtf16(value).c_str());
  }
  int32_t StartDomainCheck(std::string_view line) {
    return extension_->StartDomainCheck(Utf8ToUtf16(line).c_str());
  }
  int32_t StartEmailCheck(std::string_view line) {
    return extension_->StartEmailCheck(Utf8ToUtf16(line).c_str());
  }

  // Pumps the checker's events every few milliseconds until `done` holds or `limit` passed;
  // returns whether `done` held.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      extension_->AsyncCheckProcessMessages(checker_);
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  bool PumpUntilIdle(std::chrono::milliseconds limit) {
    return PumpUntil([this] { return extension_->IsIdle() != 0; }, limit);
  }

 private:
  TKaruRef<IKaruExtension> extension_;
  IKaruExtension::TChecker checker_ = nullptr;
};

}  // namespace brenvik::test
