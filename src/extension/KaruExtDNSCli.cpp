// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtDNSCli.h"

#include "extension/AsyncChecker.h"
#include "extension/KaruExtImpl.h"

namespace brenvik {

TKaruExtDNSCli::TKaruExtDNSCli(TKaruExtImpl* owner, std::u16string srcLine, std::string domain)
    : TKaruExtCli(owner, std::move(srcLine)),
      Domain(std::move(domain)),
      context_(ThreadIoContext()),
      DNSQuery(*context_) {}

void TKaruExtDNSCli::Start(uint16_t type, TDNSStep step) {
  DNSStep = step;
  std::weak_ptr<TKaruExtTask> weak = weak_from_this();
  DNSQuery.Send(Owner()->FDNSRequest.GetDNSServer(), Domain, type,
                [weak](int32_t error, const TDnsMessage& answer) {
                  if (const auto self = std::static_pointer_cast<TKaruExtDNSCli>(weak.lock()))
                    self->OnDone(error, answer);
                });
}

void TKaruExtDNSCli::OnDone(int32_t error, const TDnsMessage& answer) {
  if (Completed()) return;
  try {
    const bool lookupA = DNSStep == dnsStepAQuery;
    const bool logIt = Owner() && Owner()->FDNSRequest.OutDNSLog;
    std::string status;
    bool ok = false;
    if (error == 0) {
      for (const TDnsRecord& record : answer.Answers) {
        if (record.Type == kDnsTypeA && Address == 0) Address = record.Address;
        if (record.Type == kDnsTypeMX && MX.empty()) MX = record.Target;
        if (logIt) {
          std::string value;
          if (record.Type == kDnsTypeA)
            value = ' ' + FormatIPv4(record.Address);
          else if (record.Type == kDnsTypeMX)
            value = ' ' + record.Target;
          Owner()->Log("[" + Domain + "] << RR: " + record.Name + " " +
                       std::string(DnsTypeMnemonic(record.Type)) + value);
        }
      }
      if (lookupA) {
        ok = Address != 0 && Address != 0xFFFFFFFFu;
        status = ok ? FormatIPv4(Address) : "Bad address";
      } else {
        ok = !MX.empty();
        status = ok ? MX : "Empty";
      }
    } else {
      status = "ERROR " + std::to_string(error);
    }
    if (logIt)
      Owner()->Log("[" + Domain + "] " + (lookupA ? "A" : "MX") + " lookup (" + Domain + "): " + status);
    if (ok) {
      VerifyErrorCode = 0;
      VerifyErrorMessage = "No error";
    }
    NextStep(ok);
  } catch (...) {
    FailWithException(std::current_exception());
  }
}

void TKaruExtDNSCli::NextStep(bool) {
  Complete();
}

void TKaruExtDNSCli::CloseConnections() noexcept {
  DNSQuery.Cancel();
}

}  // namespace brenvik
