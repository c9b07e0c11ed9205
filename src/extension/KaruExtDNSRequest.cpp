// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtDNSRequest.h"

namespace brenvik {

bool TKaruExtDNSRequest::ReadSetting(std::string_view name, std::string_view value) {
  if (name == "DNSRequest.Servers") {
    DNSServers = SplitLines(value);
  } else if (name == "DNSRequest.OutDNSLog") {
    OutDNSLog = ReadBool(value);
  } else if (name == "DNSRequest.RequestType") {
    RequestType = value == "dnsReqMX" ? dnsReqMX : dnsReqA;  // exact name; anything else is A
  } else {
    return false;
  }
  return true;
}

TSettingPairs TKaruExtDNSRequest::Settings() const {
  return {{"DNSRequest.Servers", JoinLines(DNSServers)},
          {"DNSRequest.OutDNSLog", BoolText(OutDNSLog)},
          {"DNSRequest.RequestType", RequestType == dnsReqMX ? "dnsReqMX" : "dnsReqA"}};
}

}  // namespace brenvik
