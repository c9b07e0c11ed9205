// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small POSIX socket helpers for the own resolver, the connection test and WHOIS: every wait
// is a poll() on the socket and on the stop event's descriptor, bounded by a time-out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brenvik {

// Socket error for a wait that ran out of time (or was cut short by the stop event).
constexpr int32_t kNetErrTimeout = 10060;

// An owned socket descriptor.
class TSocket {
 public:
  TSocket() = default;
  explicit TSocket(int fd) noexcept : fd_(fd) {}
  ~TSocket() { Close(); }
  TSocket(TSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  TSocket& operator=(TSocket&& other) noexcept;
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  int Fd() const noexcept { return fd_; }
  bool IsOpen() const noexcept { return fd_ >= 0; }
  void Close() noexcept;

 private:
  int fd_ = -1;
};

// A non-blocking IPv4 socket of `type` (SOCK_DGRAM, SOCK_STREAM); errno when it fails.
int32_t OpenSocket(int type, TSocket& socket);

// Waits until `fd` is ready for `events` (POLLIN/POLLOUT), `stopFd` (-1: none) is readable or
// `timeoutMs` pass. 0 when ready, kNetErrTimeout otherwise.
int32_t WaitReady(int fd, short events, int stopFd, int timeoutMs);

// True when `fd` is readable right now (an event's descriptor: the event is set).
bool IsSignalled(int fd);

// TCP connection to `address`:`port` (addresses in host order), from `bindAddress` when it is
// not 0, within `timeoutMs`. 0 or the error (errno, kNetErrTimeout).
int32_t TcpConnect(uint32_t address, uint16_t port, uint32_t bindAddress, int stopFd, int timeoutMs,
                   TSocket& socket);

// Sends all of `data` within `timeoutMs`; 0 or the error.
int32_t SendAll(const TSocket& socket, std::string_view data, int stopFd, int timeoutMs);

// One receive of at most `capacity` bytes within `timeoutMs`; `received` is 0 when the peer
// closed. 0 or the error.
int32_t ReceiveOnce(const TSocket& socket, char* buffer, size_t capacity, size_t& received, int stopFd,
                    int timeoutMs);

// A dotted IPv4 address in host order; false when `text` is not one.
bool ParseIPv4(std::string_view text, uint32_t& address);

}  // namespace brenvik
