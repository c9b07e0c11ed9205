// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real DNS servers for the network tests, on loopback addresses only.

#include <sys/types.h>

#include <string>
#include <vector>

namespace brenvik::test {

// A dnsmasq process answering on port 53 of one 127.x.y.z address from the records on its
// command line only (no upstream, no hosts file; unknown names under "test" get NXDOMAIN).
// The constructor returns once the server answers; the destructor stops it.
class TDnsmasq {
 public:
  // `records`: dnsmasq options such as "--address=/a.test/127.9.0.1", "--mx-host=...",
  // "--cname=...", "--dns-rr=...".
  TDnsmasq(std::string address, const std::vector<std::string>& records);
  ~TDnsmasq();
  TDnsmasq(const TDnsmasq&) = delete;
  TDnsmasq& operator=(const TDnsmasq&) = delete;

  const std::string& Address() const { return address_; }

 private:
  void Stop() noexcept;
  std::string address_;
  pid_t pid_ = -1;
};

// A UDP socket bound to port 53 of a loopback address that never answers: a DNS server that
// stays silent (a closed port would answer "refused" at once).
class TSilentUdpServer {
 public:
  explicit TSilentUdpServer(const std::string& address);
  ~TSilentUdpServer();
  TSilentUdpServer(const TSilentUdpServer&) = delete;
  TSilentUdpServer& operator=(const TSilentUdpServer&) = delete;

  // Datagrams that arrived so far (read without answering).
  int ReceivedCount();

 private:
  int fd_ = -1;
};

}  // namespace brenvik::test
