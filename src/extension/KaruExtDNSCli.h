// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <asio/io_context.hpp>
#include <memory>
#include <string>

#include "extension/DnsQuery.h"
#include "extension/KaruExtCli.h"

namespace brenvik {

enum TDNSStep { dnsStepInitialized, dnsStepAQuery, dnsStepMXQuery, dnsStepDone };

// One DNS lookup (A or MX) for a source line's first column through the next server of the
// DNS rotation. Success: the first A address is usable (not 0.0.0.0 nor 255.255.255.255), or
// an MX exchange was given. Any other outcome reports -1 "Unknown error".
class TKaruExtDNSCli final : public TKaruExtCli {
 public:
  TKaruExtDNSCli(TKaruExtImpl* owner, std::u16string srcLine, std::string domain);

  // Send the query; raise when it cannot be sent (the caller reports the line).
  void StartA() { Start(kDnsTypeA, dnsStepAQuery); }
  void StartMX() { Start(kDnsTypeMX, dnsStepMXQuery); }

  void NextStep(bool ok) override;
  void SetDoneStep() override { DNSStep = dnsStepDone; }

  TDNSStep DNSStep = dnsStepInitialized;
  const std::string Domain;
  uint32_t Address = 0;
  std::string MX;

 protected:
  void CloseConnections() noexcept override;

 private:
  void Start(uint16_t type, TDNSStep step);
  void OnDone(int32_t error, const TDnsMessage& answer);

  std::shared_ptr<asio::io_context> context_;  // declared first: outlives DNSQuery's socket
  TDnsQuery DNSQuery;
};

}  // namespace brenvik
