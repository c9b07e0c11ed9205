// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small servers of the Verify Domains tests, all on 127.0.0.0/8: a scripted UDP DNS responder,
// a scripted TCP responder (greetings, WHOIS) and Postfix's smtp-sink.

#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace brenvik::test {

// Answers the datagrams on `address`:53 with what `script` returns for each (nothing, one or
// several datagrams, each to the peer it names).
class TScriptedUdpServer {
 public:
  struct TReply {
    sockaddr_in To;
    std::vector<uint8_t> Bytes;
  };
  using TScript =
      std::function<std::vector<TReply>(const std::vector<uint8_t>& query, const sockaddr_in& peer)>;
  TScriptedUdpServer(const std::string& address, TScript script);
  ~TScriptedUdpServer();
  TScriptedUdpServer(const TScriptedUdpServer&) = delete;
  TScriptedUdpServer& operator=(const TScriptedUdpServer&) = delete;

 private:
  void Serve();
  int fd_ = -1;
  TScript script_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Accepts TCP connections on `address`:`port` and calls `session` (socket, peer address in
// host order) for each, then closes it.
class TTcpResponder {
 public:
  using TSession = std::function<void(int fd, uint32_t peer)>;
  TTcpResponder(const std::string& address, uint16_t port, TSession session);
  ~TTcpResponder();
  TTcpResponder(const TTcpResponder&) = delete;
  TTcpResponder& operator=(const TTcpResponder&) = delete;

 private:
  void Serve();
  int fd_ = -1;
  TSession session_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Postfix's smtp-sink on `address`:`port` with extra options; ready when constructed.
class TSmtpSink {
 public:
  TSmtpSink(const std::string& address, uint16_t port, const std::vector<std::string>& options = {});
  ~TSmtpSink();
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

 private:
  pid_t pid_ = -1;
};

// Sends all of `text` on `fd`.
void SendText(int fd, const std::string& text);
// One receive of up to 512 bytes (empty on failure or time-out of 2 s).
std::string ReceiveText(int fd);

}  // namespace brenvik::test
