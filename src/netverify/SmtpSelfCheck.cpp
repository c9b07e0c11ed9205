// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/SmtpSelfCheck.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "netverify/DnsResolver.h"
#include "netverify/NetSocket.h"

namespace brenvik {

namespace {

constexpr uint16_t kSmtpPort = 25;
// Lines looked at for the first address: a header or comment lines may come first.
constexpr int kLinesToScan = 1000;

// kNetErrTimeout is not a system error number, so it gets its own text; all other codes are errno
// or SO_ERROR values.
std::string ErrorText(int32_t error) {
  if (error == kNetErrTimeout) return "no answer in time";
  return std::strerror(error);
}

// Entries that are not dotted IPv4 addresses are dropped without notice.
std::vector<uint32_t> ServerAddresses(const TLineList& servers) {
  std::vector<uint32_t> addresses;
  for (const auto& server : servers) {
    uint32_t address = 0;
    if (ParseIPv4(server, address)) addresses.push_back(address);
  }
  return addresses;
}

// The first record of `type` for `name`: its target (MX) or address (A). 0 or the DNS error.
int32_t LookUp(const TSmtpSelfCheckRequest& request, const std::string& name, uint16_t type,
               std::string& target, uint32_t& address) {
  std::vector<TDnsRecord> records;
  const int32_t error = DnsQueryRecords(name, type, ServerAddresses(request.DNSServers), request.StopFd,
                                        request.TimeoutMs, records);
  if (error != 0) return error;
  // Only the first record of the asked type is used; other records in the answer are passed over.
  for (const auto& record : records) {
    if (record.Type != type) continue;
    target = record.Target;
    address = record.Address;
    return 0;
  }
  return kDnsErrNoRecord;
}

}  // namespace

std::string SmtpSelfCheck(const TSmtpSelfCheckRequest& request) {
  std::string host = request.Host;
  uint16_t port = kSmtpPort;
  // The last colon splits off the port: "mx.example.org:2525" gives host "mx.example.org" and port
  // 2525. ":25" sets the port but leaves the host empty, so the MX of Domain is used.
  if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    int32_t value = 0;
    if (!ParseInt32(std::string_view(host).substr(colon + 1), value) || value < 1 || value > 65535)
      return "Port 25 self-check: bad test host \"" + request.Host + "\".";
    port = static_cast<uint16_t>(value);
    host.resize(colon);
  }
  std::string dummy;
  uint32_t address = 0;
  if (host.empty()) {
    if (request.Domain.empty())
      return "Port 25 self-check: the input holds no address to take a mail server from.";
    // The MX target becomes host. The address written here is overwritten below, either by parsing
    // a dotted target or by the A lookup.
    const int32_t error = LookUp(request, request.Domain, kDnsTypeMX, host, address);
    // An answer with an empty target also ends here, with DNS error 0 in the message.
    if (error != 0 || host.empty())
      return "Port 25 self-check: no MX host found for " + request.Domain + " (DNS error " +
             std::to_string(error) + ").";
  }
  // A dotted host is connected to directly, with no DNS query.
  if (!ParseIPv4(host, address)) {
    const int32_t error = LookUp(request, host, kDnsTypeA, dummy, address);
    if (error != 0)
      return "Port 25 self-check: cannot find the address of " + host + " (DNS error " +
             std::to_string(error) + ").";
  }
  TSocket socket;
  const int32_t error = TcpConnect(address, port, 0, request.StopFd, request.TimeoutMs, socket);
  // The socket only proves that the connection gets through; it closes when this function returns.
  if (error == 0) return std::string();
  return "Port 25 self-check: cannot connect to " + host + " port " + std::to_string(port) + " (" +
         ErrorText(error) +
         "). Outgoing SMTP connections seem to be blocked on this computer or network, so every check would "
         "fail; "
         "the run was stopped before the first line.";
}

std::string FirstDomainOf(const TFileName& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  // A missing file reads no line and gives empty text.
  for (int i = 0; i < kLinesToScan && std::getline(in, line); ++i) {
    const std::string column = line.substr(0, line.find_first_of(",\t\r"));
    const size_t at = column.find('@');
    if (at == std::string::npos) continue;
    std::string domain = column.substr(at + 1);
    while (!domain.empty() && (domain.back() == '"' || domain.back() == ' ')) domain.pop_back();
    if (!domain.empty()) return domain;
  }
  return std::string();
}

}  // namespace brenvik
