// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real SMTP servers and a SOCKS5 proxy for the network tests, on loopback addresses only.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brenvik::test {

// True when a TCP connection to `address`:`port` is accepted within `milliseconds`.
bool TcpAccepts(const std::string& address, uint16_t port, int milliseconds = 200);

// A Postfix mail system with its own configuration and queue under `dir`, its smtpd listening
// on port 25 of `address`. It accepts the recipients listed in `mailboxes` (domains taken from
// them) and refuses other recipients of those domains with 550 5.1.1. With `onlyClient` set,
// recipients are refused (554) to every client but that source address. A mailbox
// "@domain" accepts every local part of the domain. `extraConfig` is appended to main.cf
// (for example recipient restrictions). The constructor returns once the server accepts
// connections; the destructor stops it.
class TPostfix {
 public:
  TPostfix(std::string address, const std::filesystem::path& dir, const std::vector<std::string>& mailboxes,
           const std::string& onlyClient = {}, const std::string& extraConfig = {});
  ~TPostfix();
  TPostfix(const TPostfix&) = delete;
  TPostfix& operator=(const TPostfix&) = delete;

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// Postfix's smtp-sink on port 25 of `address`, with its command-line `options` (for example
// {"-W", "rcpt:2"} to answer RCPT TO after two seconds, {"-f", "mail"} to refuse MAIL FROM).
class TSmtpSink {
 public:
  TSmtpSink(std::string address, const std::vector<std::string>& options);
  ~TSmtpSink();
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

 private:
  pid_t pid_ = -1;
};

// A greylisting policy server (postgrey) for Postfix on `address`:`port`: the first attempt
// of every client, sender and recipient is deferred, a retry after `delaySeconds` passes.
class TPostgrey {
 public:
  TPostgrey(std::string address, uint16_t port, const std::filesystem::path& dir, int delaySeconds);
  ~TPostgrey();
  TPostgrey(const TPostgrey&) = delete;
  TPostgrey& operator=(const TPostgrey&) = delete;

 private:
  pid_t pid_ = -1;
};

// A SOCKS5 proxy (microsocks) on `address`:`port`; with a user it demands user/password
// authentication. Its outgoing connections leave from `sourceAddress`.
class TSocksServer {
 public:
  TSocksServer(std::string address, uint16_t port, const std::string& sourceAddress,
               const std::string& user = {}, const std::string& password = {});
  ~TSocksServer();
  TSocksServer(const TSocksServer&) = delete;
  TSocksServer& operator=(const TSocksServer&) = delete;

 private:
  pid_t pid_ = -1;
};

}  // namespace brenvik::test
