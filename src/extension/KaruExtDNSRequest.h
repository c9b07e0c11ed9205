// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/KaruExtRecord.h"

namespace brenvik {

enum TDNSRequestType : int32_t { dnsReqA, dnsReqMX };

// DNS settings of the extension (the program sends only "DNSRequest.Servers", so it has no
// such record). Keys "DNSRequest.*"; the request type crosses by name.
class TKaruExtDNSRequest final : public TKaruExtRecord {
 public:
  TLineList DNSServers;  // dotted IPv4 addresses
  TRotation CurDNS;
  bool OutDNSLog = false;
  TDNSRequestType RequestType = dnsReqA;

  // The next server of the rotation; empty text when none is configured.
  std::string GetDNSServer() noexcept { return CurDNS.Next(DNSServers); }

  bool ReadSetting(std::string_view name, std::string_view value) override;
  TSettingPairs Settings() const override;
};

}  // namespace brenvik
