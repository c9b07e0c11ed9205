// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruSMTPCli.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <chrono>
#include <istream>

namespace brenvik {

namespace {

// The table is indexed by the request's value, so its order must follow TSmtpRequest from
// smtpConnect to smtpCustom.
constexpr const char* kRequestNames[] = {"CONNECT", "HELO", "MAIL FROM", "VRFY",  "RCPT TO",
                                         "DATA",    "QUIT", "RSET",      "Open",  "Mail",
                                         "EHLO",    "AUTH", "STARTTLS",  "Custom"};

// A host name lookup that failed: reported with the number users of these checks know.
constexpr int32_t kHostNotFound = 11001;
// A server reply line longer than this ends the connection.
constexpr size_t kMaxReplyBytes = TSmtpReply::kMaxBytes;

// One byte is held back, so the zeroed buffer always ends in a terminating zero. A failed call or
// an empty name gives "localhost".
std::string LocalHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

}  // namespace

// Values outside the table's range give "Unknown" instead of reading past its end.
const char* SmtpRequestName(TSmtpRequest request) noexcept {
  return request >= smtpConnect && request <= smtpCustom ? kRequestNames[request] : "Unknown";
}

// All the socket objects share the caller's io_context. Output lives here so each buffer stays
// valid until its async_write completes. Input's maximum size makes asio's read_until fail once a
// line would grow beyond kMaxReplyBytes. Proxy holds up to a 255-byte name plus the 2-byte port.
struct TKaruSMTPCli::TIo {
  explicit TIo(asio::io_context& context)
      : Resolver(context), Socket(context), Timer(context), Input(kMaxReplyBytes) {}
  asio::ip::tcp::resolver Resolver;
  asio::ip::tcp::socket Socket;
  asio::steady_timer Timer;
  asio::streambuf Input;             // SMTP reply lines
  std::array<uint8_t, 300> Proxy{};  // SOCKS5 replies
  std::string Output;                // the bytes being written
  TSocketTimeout TimerKind = TSocketTimeout::Connect;
};

// The object is always owned by a shared_ptr, because every asio handler keeps it alive through
// shared_from_this().
std::shared_ptr<TKaruSMTPCli> TKaruSMTPCli::Create(asio::io_context& context) {
  return std::shared_ptr<TKaruSMTPCli>(new TKaruSMTPCli(context));
}

TKaruSMTPCli::TKaruSMTPCli(asio::io_context& context) : io_(std::make_unique<TIo>(context)) {}

TKaruSMTPCli::~TKaruSMTPCli() {
  Close();
}

// closed_ is set and the handlers are cleared first, so nothing reaches the owner after this. The
// cancelled operations still complete, but their handlers see closed_ and return.
void TKaruSMTPCli::Close() noexcept {
  closed_ = true;
  OnCommand = nullptr;
  OnResponse = nullptr;
  OnRequestDone = nullptr;
  OnSocketTimeout = nullptr;
  asio::error_code ignored;
  io_->Resolver.cancel();
  io_->Timer.cancel();
  io_->Socket.close(ignored);
}

// Unlike Close, the handlers stay set, and a pending request ends with kAbortedError through
// OnRequestDone. After Close this does nothing.
void TKaruSMTPCli::Abort() {
  if (closed_) return;
  asio::error_code ignored;
  io_->Resolver.cancel();
  io_->Timer.cancel();
  io_->Socket.close(ignored);
  if (pending_) {
    lastResponse_ = "Connection aborted";
    Finish(kAbortedError);
  }
}

// Only an IPv4 address is returned; anything else gives EAFNOSUPPORT. Through a proxy, this is the
// local end of the connection to the proxy.
int32_t TKaruSMTPCli::LocalAddress(std::string& address) const {
  asio::error_code error;
  const auto endpoint = io_->Socket.local_endpoint(error);
  if (error) return error.value();
  if (!endpoint.address().is_v4()) return EAFNOSUPPORT;
  address = endpoint.address().to_string();
  return 0;
}

// There is one timer per client: each call cancels the previous wait, and 0 or less leaves no
// timer. The event fires only while a request is still pending.
void TKaruSMTPCli::ArmTimer(TSocketTimeout kind, int32_t seconds) {
  io_->Timer.cancel();
  if (seconds <= 0) return;
  io_->TimerKind = kind;
  io_->Timer.expires_after(std::chrono::seconds(seconds));
  io_->Timer.async_wait([self = shared_from_this()](const asio::error_code& error) {
    if (error || self->closed_ || !self->pending_) return;
    if (auto event = self->OnSocketTimeout) event(self->io_->TimerKind);
  });
}

void TKaruSMTPCli::StopTimer() {
  io_->Timer.cancel();
}

// Through a proxy, the TCP connection goes to the proxy's server and port, and Host and Port
// travel later in ProxyConnect. The connect timer also covers name resolution and the proxy
// handshake, until OnConnected switches to the idle timer.
void TKaruSMTPCli::Connect() {
  request_ = smtpConnect;
  pending_ = true;
  const bool viaProxy = !Socks.Server.empty();
  const std::string host = viaProxy ? Socks.Server : Host;
  const uint16_t port = viaProxy ? Socks.Port : Port;
  ArmTimer(TSocketTimeout::Connect, TimeoutConnect);
  // Resolved off the pump's thread (asio's resolver thread): a slow name server never blocks
  // the other checks.
  io_->Resolver.async_resolve(
      asio::ip::tcp::v4(), host, std::to_string(port),
      [self = shared_from_this(), viaProxy](const asio::error_code& error,
                                            const asio::ip::tcp::resolver::results_type& found) {
        // Every handler drops stale completions: after Close or Abort, or once the request has
        // finished.
        if (self->closed_ || !self->pending_ || error == asio::error::operation_aborted) return;
        if (error) {
          // A resolver error outside the system category, for example an unknown name, is reported
          // as kHostNotFound (11001).
          const bool system = error.category() == asio::system_category();
          self->FailSocket(system ? error.value() : kHostNotFound, "Host not found: " + error.message());
          return;
        }
        asio::async_connect(
            self->io_->Socket, found,
            [self, viaProxy](const asio::error_code& connectError, const asio::ip::tcp::endpoint&) {
              if (self->closed_ || !self->pending_ || connectError == asio::error::operation_aborted) return;
              if (connectError) {
                self->FailSocket(connectError.value(), connectError.message());
              } else if (viaProxy) {
                self->ProxyGreeting();
              } else {
                self->OnConnected();
              }
            });
      });
}

// The idle timer replaces the connect timer, so the server's greeting must arrive within
// TimeoutIdle.
void TKaruSMTPCli::OnConnected() {
  ArmTimer(TSocketTimeout::Idle, TimeoutIdle);  // the greeting is the first reply awaited
  ReadReply();
}

// The longer greeting, which offers a second method, is sent only when a user or password is set.
// The proxy answers with two bytes, and method 2 is accepted only when it was offered.
void TKaruSMTPCli::ProxyGreeting() {
  const bool credentials = !Socks.User.empty() || !Socks.Password.empty();
  io_->Output = credentials ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
  auto self = shared_from_this();
  asio::async_write(
      io_->Socket, asio::buffer(io_->Output), [self, credentials](const asio::error_code& error, size_t) {
        if (self->closed_ || !self->pending_ || error == asio::error::operation_aborted) return;
        if (error) return self->FailSocket(error.value(), error.message());
        asio::async_read(
            self->io_->Socket, asio::buffer(self->io_->Proxy.data(), 2),
            [self, credentials](const asio::error_code& readError, size_t) {
              if (self->closed_ || !self->pending_ || readError == asio::error::operation_aborted) return;
              if (readError) return self->FailSocket(readError.value(), readError.message());
              const auto& reply = self->io_->Proxy;
              if (reply[0] != 5) return self->FailSocket(kSocksProtocolError, "SOCKS5: protocol error");
              if (reply[1] == 0) return self->ProxyConnect();
              if (reply[1] == 2 && credentials) return self->ProxyAuthenticate();
              self->FailSocket(kSocksNoMethod, "SOCKS5: no acceptable authentication method");
            });
      });
}

// Each field is sent after a one-byte length, so the user and the password are cut to 255 bytes. A
// 300-byte password sends only its first 255. Any reply status other than 0 fails.
void TKaruSMTPCli::ProxyAuthenticate() {
  const std::string user = Socks.User.substr(0, 255);
  const std::string password = Socks.Password.substr(0, 255);
  io_->Output.assign(1, '\x01');
  io_->Output += static_cast<char>(user.size());
  io_->Output += user;
  io_->Output += static_cast<char>(password.size());
  io_->Output += password;
  auto self = shared_from_this();
  asio::async_write(io_->Socket, asio::buffer(io_->Output), [self](const asio::error_code& error, size_t) {
    if (self->closed_ || !self->pending_ || error == asio::error::operation_aborted) return;
    if (error) return self->FailSocket(error.value(), error.message());
    asio::async_read(self->io_->Socket, asio::buffer(self->io_->Proxy.data(), 2),
                     [self](const asio::error_code& readError, size_t) {
                       if (self->closed_ || !self->pending_ || readError == asio::error::operation_aborted)
                         return;
                       if (readError) return self->FailSocket(readError.value(), readError.message());
                       if (self->io_->Proxy[1] != 0)
                         return self->FailSocket(kSocksAuthFailed, "SOCKS5: authentication failed");
                       self->ProxyConnect();
                     });
  });
}

// A Host that parses as an IPv4 address is sent as four bytes (type 1); any other Host is sent as
// a name with a length byte (type 3). The port follows high byte first: Port 25 becomes 0, 25.
void TKaruSMTPCli::ProxyConnect() {
  io_->Output.assign("\x05\x01\x00", 3);
  asio::error_code notAddress;
  const auto address = asio::ip::make_address_v4(Host, notAddress);
  if (!notAddress) {
    io_->Output += '\x01';
    const auto bytes = address.to_bytes();
    io_->Output.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } else {
    // The proxy resolves the name: the check then needs no route of its own to a resolver.
    const std::string name = Host.substr(0, 255);
    io_->Output += '\x03';
    io_->Output += static_cast<char>(name.size());
    io_->Output += name;
  }
  io_->Output += static_cast<char>(Port >> 8);
  io_->Output += static_cast<char>(Port & 0xFF);
  auto self = shared_from_this();
  asio::async_write(io_->Socket, asio::buffer(io_->Output), [self](const asio::error_code& error, size_t) {
    if (self->closed_ || !self->pending_ || error == asio::error::operation_aborted) return;
    if (error) return self->FailSocket(error.value(), error.message());
    // Version, reply, reserved, address type and the address's first byte (its length for
    // a name); the rest follows once its size is known.
    asio::async_read(self->io_->Socket, asio::buffer(self->io_->Proxy.data(), 5),
                     [self](const asio::error_code& readError, size_t) {
                       if (self->closed_ || !self->pending_ || readError == asio::error::operation_aborted)
                         return;
                       if (readError) return self->FailSocket(readError.value(), readError.message());
                       const auto& reply = self->io_->Proxy;
                       if (reply[0] != 5)
                         return self->FailSocket(kSocksProtocolError, "SOCKS5: protocol error");
                       // A proxy refusal is reported as kSocksError plus the proxy's code, so each
                       // refusal keeps its own number.
                       if (reply[1] != 0)
                         return self->FailSocket(kSocksError + reply[1], "SOCKS5: request failed with code " +
                                                                             std::to_string(reply[1]));
                       size_t rest = 0;  // bytes after the first five: the address's remainder and the port
                       // The first five bytes already hold the address's first byte. Type 1 needs
                       // 3 more address bytes and type 4 needs 15 more, each plus the 2 port
                       // bytes. A name needs its length plus 2.
                       switch (reply[3]) {
                         case 1:
                           rest = 3 + 2;
                           break;
                         case 3:
                           rest = static_cast<size_t>(reply[4]) + 2;
                           break;
                         case 4:
                           rest = 15 + 2;
                           break;
                         default:
                           return self->FailSocket(kSocksProtocolError, "SOCKS5: protocol error");
                       }
                       asio::async_read(self->io_->Socket, asio::buffer(self->io_->Proxy.data(), rest),
                                        [self](const asio::error_code& restError, size_t) {
                                          if (self->closed_ || !self->pending_ ||
                                              restError == asio::error::operation_aborted)
                                            return;
                                          if (restError)
                                            return self->FailSocket(restError.value(), restError.message());
                                          self->OnConnected();
                                        });
                     });
  });
}

// Spaces become "_", so the name is sent as one token: "my host" becomes "my_host".
void TKaruSMTPCli::Greet(TSmtpRequest request, const char* verb) {
  std::string name = SignOn.empty() ? LocalHostName() : SignOn;
  std::replace(name.begin(), name.end(), ' ', '_');
  SendCommand(request, std::string(verb) + ' ' + name);
}

void TKaruSMTPCli::MailFrom() {
  SendCommand(smtpMailFrom, "MAIL FROM:<" + FromName + ">");
}

// The recipients are sent one at a time: Finish sends the next one after each accepted reply, and
// the first refusal ends the request. An empty list fails at once, without any traffic.
void TKaruSMTPCli::RcptTo() {
  nextRecipient_ = 0;
  request_ = smtpRcptTo;
  if (RcptName.empty()) {
    pending_ = true;
    lastResponse_ = "No recipient";
    Finish(kAbortedError);
    return;
  }
  SendNextRecipient();
}

void TKaruSMTPCli::SendNextRecipient() {
  SendCommand(smtpRcptTo, "RCPT TO:<" + RcptName[nextRecipient_++] + ">");
}

void TKaruSMTPCli::Quit() {
  SendCommand(smtpQuit, "QUIT");
}

// OnCommand runs before the write, and its handler may close the client, hence the closed_ check.
// The idle timer covers both the write and the reply.
void TKaruSMTPCli::SendCommand(TSmtpRequest request, std::string command) {
  request_ = request;
  pending_ = true;
  if (auto event = OnCommand) event(command);
  if (closed_) return;
  ArmTimer(TSocketTimeout::Idle, TimeoutIdle);
  io_->Output = std::move(command);
  io_->Output += "\r\n";
  auto self = shared_from_this();
  asio::async_write(io_->Socket, asio::buffer(io_->Output), [self](const asio::error_code& error, size_t) {
    if (self->closed_ || !self->pending_ || error == asio::error::operation_aborted) return;
    if (error) return self->FailSocket(error.value(), error.message());
    self->ReadReply();
  });
}

void TKaruSMTPCli::ReadReply() {
  auto self = shared_from_this();
  // read_until may read past the newline. Only `length` bytes are consumed, so the rest stays in
  // Input for the next line of a multi-line reply. A server that hangs up is reported as
  // ECONNRESET.
  asio::async_read_until(io_->Socket, io_->Input, '\n', [self](const asio::error_code& error, size_t length) {
    if (self->closed_ || !self->pending_ || error == asio::error::operation_aborted) return;
    if (error == asio::error::eof) return self->FailSocket(ECONNRESET, "Connection closed by the server");
    if (error) return self->FailSocket(error.value(), error.message());
    std::string line(asio::buffers_begin(self->io_->Input.data()),
                     asio::buffers_begin(self->io_->Input.data()) + length);
    self->io_->Input.consume(length);
    line.resize(TSmtpReply::TrimLineEnd(line).size());
    self->OnReplyLine(line);
  });
}

void TKaruSMTPCli::OnReplyLine(const std::string& line) {
  if (auto event = OnResponse) event(line);
  if (closed_ || !pending_) return;
  switch (reply_.AddLine(line)) {
    // Each further line of a multi-line reply rearms the idle timer, so the limit holds per line,
    // not for the whole reply.
    case TSmtpReply::TLineResult::More:
      ArmTimer(TSocketTimeout::Idle, TimeoutIdle);
      ReadReply();
      return;
    case TSmtpReply::TLineResult::TooLong:
      // A server that never ends its reply would otherwise fill the memory line by line.
      FailSocket(EMSGSIZE, "Reply too long");
      return;
    case TSmtpReply::TLineResult::Complete:
      lastResponse_ = reply_.Text();
      Finish(reply_.Error());
      return;
  }
}

// The socket is closed first, so later reads and writes end. The text stands in for the server's
// reply, and the caller logs and records it.
void TKaruSMTPCli::FailSocket(int32_t error, const std::string& text) {
  lastResponse_ = text;
  asio::error_code ignored;
  io_->Socket.close(ignored);
  Finish(error);
}

// The timer is stopped first, so no time-out fires between requests. pending_ is cleared before
// the event, so the event's handler may start the next request, which sets pending_ again.
void TKaruSMTPCli::Finish(int32_t error) {
  StopTimer();
  if (request_ == smtpRcptTo && error == 0 && nextRecipient_ < RcptName.size()) {
    SendNextRecipient();
    return;
  }
  pending_ = false;
  if (auto event = OnRequestDone) event(request_, error);
}

}  // namespace brenvik
