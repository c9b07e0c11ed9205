// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/verify/VerifyServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "net/ServerProcess.h"

namespace brenvik::test {

namespace {

// SO_REUSEADDR lets a later test bind the same address and port right after an earlier test closed
// it. errno is saved before close, which may change it.
int BoundSocket(int type, const std::string& address, uint16_t port) {
  const sockaddr_in sa = LoopbackAddress(address, port);
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    const int error = errno;
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot bind " + address + ":" + std::to_string(port) + ": " +
                             std::strerror(error));
  }
  return fd;
}

// Both a time-out and a poll error return false.
bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

// The UDP port is always 53. The thread starts last in the list and uses fd_ and script_, so both
// must be set up before it.
TScriptedUdpServer::TScriptedUdpServer(const std::string& address, TScript script)
    : fd_(BoundSocket(SOCK_DGRAM, address, 53)), script_(std::move(script)), thread_([this] { Serve(); }) {}

// stop_ is seen within one 50 ms poll. The socket is closed only after join, so the thread never
// uses a closed descriptor.
TScriptedUdpServer::~TScriptedUdpServer() {
  stop_ = true;
  thread_.join();
  close(fd_);
}

// Each datagram goes to the script, and each reply goes to its own To address, which need not be
// the sender. An empty reply list leaves the query unanswered.
void TScriptedUdpServer::Serve() {
  uint8_t buffer[2048];
  while (!stop_) {
    if (!Readable(fd_, 50)) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const ssize_t size = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &length);
    if (size <= 0) continue;
    for (const TReply& reply : script_(std::vector<uint8_t>(buffer, buffer + size), peer))
      sendto(fd_, reply.Bytes.data(), reply.Bytes.size(), 0, reinterpret_cast<const sockaddr*>(&reply.To),
             sizeof reply.To);
  }
}

// The thread starts only after listen succeeds, so a listen failure throws before any thread
// exists.
TTcpResponder::TTcpResponder(const std::string& address, uint16_t port, TSession session)
    : fd_(BoundSocket(SOCK_STREAM, address, port)), session_(std::move(session)) {
  if (listen(fd_, 64) != 0) throw std::runtime_error("listen failed");
  thread_ = std::thread([this] { Serve(); });
}

TTcpResponder::~TTcpResponder() {
  stop_ = true;
  thread_.join();
  close(fd_);
}

// One client at a time: the session runs on this thread and the connection is closed when it
// returns. Further clients wait in the backlog of 64.
void TTcpResponder::Serve() {
  while (!stop_) {
    if (!Readable(fd_, 50)) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int client = accept(fd_, reinterpret_cast<sockaddr*>(&peer), &length);
    if (client < 0) continue;
    // The peer address is passed in host byte order, the form Ip() returns, so sessions can
    // compare it directly.
    session_(client, ntohl(peer.sin_addr.s_addr));
    close(client);
  }
}

// Runs smtp-sink as nobody with the given options, the address:port and its listen backlog. It
// then probes with connects every 20 ms for up to 10 s, and throws if the child exits or the
// deadline passes.
TSmtpSink::TSmtpSink(const std::string& address, uint16_t port, const std::vector<std::string>& options) {
  const sockaddr_in sa = LoopbackAddress(address, port);
  std::vector<std::string> args = {"/usr/sbin/smtp-sink", "-u", "nobody"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(address + ":" + std::to_string(port));
  args.push_back("64");
  if (access(args[0].c_str(), X_OK) != 0) throw std::runtime_error("smtp-sink not found (package postfix)");
  pid_ = SpawnChild(args, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool up = connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    if (up) break;
    if (ChildExited(pid_) || std::chrono::steady_clock::now() > deadline) {
      StopChild(pid_);
      throw std::runtime_error("smtp-sink on " + address + " does not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TSmtpSink::~TSmtpSink() {
  StopChild(pid_);
}

// Partial sends are continued. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE,
// and any error ends the loop silently.
void SendText(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t sent = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return;
    done += static_cast<size_t>(sent);
  }
}

// Waits up to two seconds, then reads at most 512 bytes in one recv. The result is empty on
// time-out, close or error.
std::string ReceiveText(int fd) {
  if (!Readable(fd, 2000)) return {};
  char buffer[512];
  const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

}  // namespace brenvik::test
