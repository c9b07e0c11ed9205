// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extension/SmtpReply.h"

namespace brenvik {

// The requests of the SMTP client, in the order their names are reported.
enum TSmtpRequest : int32_t {
  smtpConnect,
  smtpHelo,
  smtpMailFrom,
  smtpVrfy,
  smtpRcptTo,
  smtpData,
  smtpQuit,
  smtpRset,
  smtpOpen,
  smtpMail,
  smtpEhlo,
  smtpAuth,
  smtpStartTls,
  smtpCustom
};

// "CONNECT", "HELO", "MAIL FROM", ...; "Unknown" outside the enumeration.
const char* SmtpRequestName(TSmtpRequest request) noexcept;

enum class TSocketTimeout { Connect, Idle };

// The SOCKS5 proxy of a connection (empty Server: none).
struct TSocksProxy {
  std::string Server;
  uint16_t Port = 1080;
  std::string User;
  std::string Password;
};

// An asynchronous SMTP client on one io_context (every event arrives on the thread that runs
// it): connects to Host on port 25, directly or through a SOCKS5 proxy (with user/password
// authentication when a user or password is given), reads the greeting, and sends one
// command per request. Each request ends with OnRequestDone(request, error): error 0 when the
// server's reply is 2xx or 3xx, the reply code otherwise, or the socket's error number.
//
// Time limits: TimeoutConnect seconds from Connect until the SMTP connection is open (proxy
// negotiation included), TimeoutIdle seconds while a reply is awaited (0 = none). Expiry calls
// OnSocketTimeout; the client keeps waiting until its owner calls Abort.
//
// Held by a shared pointer: pending operations hold it too, so Close() may be called from any
// of its own events.
class TKaruSMTPCli : public std::enable_shared_from_this<TKaruSMTPCli> {
 public:
  using TTextEvent = std::function<void(const std::string& text)>;
  using TRequestDone = std::function<void(TSmtpRequest request, int32_t error)>;
  using TTimeoutEvent = std::function<void(TSocketTimeout kind)>;

  // Reported by a request that Abort ended.
  static constexpr int32_t kAbortedError = 10053;
  // SOCKS5 failures: kSocksError + the proxy's reply code (1..8), or one of the codes below.
  static constexpr int32_t kSocksError = 20000;
  static constexpr int32_t kSocksProtocolError = 20010;
  static constexpr int32_t kSocksNoMethod = 20011;
  static constexpr int32_t kSocksAuthFailed = 20012;

  static std::shared_ptr<TKaruSMTPCli> Create(asio::io_context& context);
  ~TKaruSMTPCli();
  TKaruSMTPCli(const TKaruSMTPCli&) = delete;
  TKaruSMTPCli& operator=(const TKaruSMTPCli&) = delete;

  std::string Host;
  uint16_t Port = 25;
  TSocksProxy Socks;
  std::string SignOn;                 // HELO/EHLO name; empty: the local host name
  std::string FromName;               // MAIL FROM address
  std::vector<std::string> RcptName;  // one RCPT TO each
  int32_t TimeoutConnect = 0;         // seconds
  int32_t TimeoutIdle = 0;            // seconds

  TTextEvent OnCommand;   // every command line sent
  TTextEvent OnResponse;  // every reply line received
  TRequestDone OnRequestDone;
  TTimeoutEvent OnSocketTimeout;

  // The text of the last reply (its lines joined by CR LF), or the description of the last
  // socket or proxy error.
  const std::string& LastResponse() const noexcept { return lastResponse_; }

  // Each starts one request; one request at a time.
  void Connect();
  void Helo() { Greet(smtpHelo, "HELO"); }
  void Ehlo() { Greet(smtpEhlo, "EHLO"); }
  void MailFrom();
  void RcptTo();
  void Quit();
  // Closes the connection; a pending request ends with kAbortedError.
  void Abort();
  // Closes the connection and forgets the events: nothing is reported any more.
  void Close() noexcept;

  // The local IPv4 address of the connection in dotted form; 0, or the error number.
  int32_t LocalAddress(std::string& address) const;

 private:
  struct TIo;
  explicit TKaruSMTPCli(asio::io_context& context);

  void Greet(TSmtpRequest request, const char* verb);
  void SendCommand(TSmtpRequest request, std::string command);
  void SendNextRecipient();
  void OnConnected();
  void ProxyGreeting();
  void ProxyAuthenticate();
  void ProxyConnect();
  void ReadReply();
  void OnReplyLine(const std::string& line);
  void Finish(int32_t error);
  void FailSocket(int32_t error, const std::string& text);
  void ArmTimer(TSocketTimeout kind, int32_t seconds);
  void StopTimer();

  std::unique_ptr<TIo> io_;
  TSmtpRequest request_ = smtpConnect;
  bool pending_ = false;
  bool closed_ = false;
  size_t nextRecipient_ = 0;
  TSmtpReply reply_;
  std::string lastResponse_;
};

}  // namespace brenvik
