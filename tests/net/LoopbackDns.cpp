// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/LoopbackDns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "net/ServerProcess.h"
#include "shared/DnsMessage.h"

namespace brenvik::test {

namespace {

// True when the server at `address` answers the A query for `name` with an address within
// 200 ms (another server left on the address would answer "no such name").
bool Answers(const std::string& address, const std::string& name) {
  // The socket is only used for this one query and is closed on every path past this point, so
  // repeated probes do not pile up descriptors.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  // A 200 ms receive timeout: without it recv would block forever when nothing answers, and the
  // start-up loop in the constructor could never reach its deadline check.
  timeval timeout{0, 200000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const sockaddr_in server = LoopbackAddress(address, kDnsPort);
  // The fixed query id 0x5151 is compared with the reply's id below, so a datagram that is not the
  // reply to this query is not taken as an answer.
  const auto query = BuildDnsQuery(0x5151, name, kDnsTypeA);
  bool answered = false;
  if (sendto(fd, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server) >
      0) {
    uint8_t buffer[512];
    // On timeout recv returns -1, so size > 0 fails and the result stays false.
    const ssize_t size = recv(fd, buffer, sizeof buffer, 0);
    TDnsMessage answer;
    answered = size > 0 && ParseDnsMessage(buffer, static_cast<size_t>(size), answer) == kDnsOk &&
               answer.Id == 0x5151 && !answer.Answers.empty();
  }
  close(fd);
  return answered;
}

}  // namespace

TDnsmasq::TDnsmasq(std::string address, const std::vector<std::string>& records)
    : address_(std::move(address)) {
  // The result is discarded; the call runs first, so a bad address fails before any process is
  // spawned.
  LoopbackAddress(address_, kDnsPort);  // refuses anything outside 127.0.0.0/8
  // The process id plus this per-process counter makes each ready name unique, e.g. the second
  // instance in process 4321 uses "ready-4321-2.test", so a dnsmasq left on the address from an
  // earlier run cannot answer it.
  static int instances = 0;
  const std::string readyName =
      "ready-" + std::to_string(getpid()) + "-" + std::to_string(++instances) + ".test";
  std::vector<std::string> args = {
      "dnsmasq", "--keep-in-foreground", "--no-resolv", "--no-hosts", "--no-poll", "--conf-file=/dev/null",
      "--pid-file=", "--local=/test/", "--bind-interfaces", "--listen-address=" + address_, "--port=53",
      // Keeping root's user and group keeps the parent-death signal
      // (a change of credentials clears it).
      "--user=root", "--group=root", "--log-facility=/dev/null", "--address=/" + readyName + "/127.0.0.1"};
  args.insert(args.end(), records.begin(), records.end());
  const char* program = nullptr;
  // The loop does not stop at the first match, so the last executable path in this list is the one
  // used.
  for (const char* candidate : {"/usr/sbin/dnsmasq", "/sbin/dnsmasq", "/usr/bin/dnsmasq"})
    if (access(candidate, X_OK) == 0) program = candidate;
  if (!program) throw std::runtime_error("dnsmasq not found (package dnsmasq-base)");
  args.front() = program;
  pid_ = SpawnChild(args, false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // There is no sleep here: each Answers call can wait up to 200 ms for a reply, which mostly sets
  // the pace of the loop.
  for (;;) {
    // Checked before each query, so a child that died at once fails fast instead of waiting out
    // the 10 s.
    if (ChildExited(pid_)) {
      throw std::runtime_error("dnsmasq on " + address_ +
                               " exited at start (is port 53 of that address in use?)");
    }
    if (Answers(address_, readyName)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      // A throwing constructor never runs the destructor, so the child is stopped here by hand.
      Stop();
      throw std::runtime_error("dnsmasq on " + address_ + " does not answer");
    }
  }
}

TDnsmasq::~TDnsmasq() {
  Stop();
}

void TDnsmasq::Stop() noexcept {
  StopChild(pid_);
}

TSilentUdpServer::TSilentUdpServer(const std::string& address) {
  const sockaddr_in sa = LoopbackAddress(address, kDnsPort);
  // Non-blocking, so the drain loop in ReceivedCount ends once the queue is empty instead of
  // waiting for traffic.
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    // errno is saved first because close may overwrite it.
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot bind " + address + ":53: " + std::strerror(error));
  }
}

TSilentUdpServer::~TSilentUdpServer() {
  if (fd_ >= 0) close(fd_);
}

int TSilentUdpServer::ReceivedCount() {
  int count = 0;
  uint8_t buffer[512];
  while (recv(fd_, buffer, sizeof buffer, 0) >= 0) ++count;
  return count;
}

}  // namespace brenvik::test
