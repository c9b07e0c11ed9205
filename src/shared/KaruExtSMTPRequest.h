// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/CaselessPatterns.h"
#include "shared/KaruExtRecord.h"

namespace brenvik {

enum TSMTPHeloType : int32_t {
  heloLocalDomain,
  heloIP,
  heloCustom,
  heloFromDomain,
  ehloLocalDomain,
  ehloIP,
  ehloCustom,
  ehloFromDomain
};

// The names of TSMTPHeloType as sent in "SMTPRequest.HeloType".
const char* HeloTypeName(TSMTPHeloType type) noexcept;

// Settings of the mailbox checks. Keys "SMTPRequest.*". The rotation getters may be called
// from any thread; the other fields are set before an action starts and only read during it.
class TKaruExtSMTPRequest final : public TKaruExtRecord {
 public:
  TKaruExtSMTPRequest();
  ~TKaruExtSMTPRequest() override;

  TLineList FromAddresses;
  TRotation CurFromAddr;
  bool OutSMTPLog = false;
  bool LogProxyUsage = false;
  TSMTPHeloType HeloType = heloLocalDomain;
  bool HeloExtIP = false;  // stored and sent back; no check reads it
  TLineList HeloDomains;
  TRotation CurDomain;
  TLineList SocksProxies;
  TRotation CurSocksProxy;
  bool Quit = false;
  int32_t TimeoutConnect = 0;  // seconds
  int32_t TimeoutIdle = 0;     // seconds
  int32_t TimeoutCheck = 0;    // seconds
  bool OutFailReason = false;

  std::string GetFromAddress() noexcept { return CurFromAddr.Next(FromAddresses); }
  std::string GetHeloDomain() noexcept { return CurDomain.Next(HeloDomains); }
  std::string GetSocksProxy() noexcept { return CurSocksProxy.Next(SocksProxies); }

  // Replaces the no-mailbox expressions: every non-empty line is compiled as a
  // case-insensitive regular expression. A line that does not compile is left out and makes
  // the result false; the others are kept.
  bool SetNoMailboxExpressions(const TLineList& lines) { return noMailbox_.Set(lines); }
  const TLineList& NoMailboxExpressions() const noexcept { return noMailbox_.Lines(); }
  // True when any no-mailbox expression matches somewhere in `text`. Thread-safe.
  bool IsNoMailbox(std::string_view text) const { return noMailbox_.Matches(text); }

  bool ReadSetting(std::string_view name, std::string_view value) override;
  TSettingPairs Settings() const override;

 private:
  TCaselessPatterns noMailbox_;
};

}  // namespace brenvik
