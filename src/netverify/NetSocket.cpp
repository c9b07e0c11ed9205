// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/NetSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace brenvik {

namespace {

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  return sa;
}

}  // namespace

// Closes the descriptor held so far before taking over the other's, and leaves the other at -1 so
// only one destructor closes it. Self-assignment is skipped because Close would shut the
// descriptor being kept.
TSocket& TSocket::operator=(TSocket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void TSocket::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int32_t OpenSocket(int type, TSocket& socket) {
  // Non-blocking is required: connect, send and recv below return at once, and every wait goes
  // through WaitReady.
  const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  socket = TSocket(fd);
  return 0;
}

int32_t WaitReady(int fd, short events, int stopFd, int timeoutMs) {
  // The time left is recomputed from one fixed deadline on each pass, so EINTR or an empty wake-up
  // never stretches the total. A timeoutMs of 0 or less gives kNetErrTimeout without polling.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return kNetErrTimeout;
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const int count = ::poll(fds, stopFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A readable stop descriptor is reported as a time-out, and it wins over a socket that became
    // ready in the same poll.
    if (stopFd >= 0 && (fds[1].revents & POLLIN)) return kNetErrTimeout;
    // Any returned event, POLLERR and POLLHUP included, counts as ready; the caller's next call
    // shows the real outcome.
    if (fds[0].revents != 0) return 0;
  }
}

bool IsSignalled(int fd) {
  if (fd < 0) return false;
  pollfd check{fd, POLLIN, 0};
  return ::poll(&check, 1, 0) > 0 && (check.revents & POLLIN) != 0;
}

int32_t TcpConnect(uint32_t address, uint16_t port, uint32_t bindAddress, int stopFd, int timeoutMs,
                   TSocket& socket) {
  TSocket s;
  if (const int32_t error = OpenSocket(SOCK_STREAM, s)) return error;
  if (bindAddress != 0) {
    const sockaddr_in local = SocketAddress(bindAddress, 0);
    // Port 0 lets the system pick the local port; only the local address is fixed.
    if (::bind(s.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return errno;
  }
  const sockaddr_in remote = SocketAddress(address, port);
  if (::connect(s.Fd(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    // EINPROGRESS is the normal start of a non-blocking connect; the outcome is known once the
    // socket turns writable.
    if (errno != EINPROGRESS) return errno;
    if (const int32_t error = WaitReady(s.Fd(), POLLOUT, stopFd, timeoutMs)) return error;
    int soError = 0;
    socklen_t length = sizeof soError;
    // SO_ERROR holds the outcome of the pending connect: 0 on success, else its error number,
    // which is returned as is.
    if (::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &soError, &length) != 0) return errno;
    if (soError != 0) return soError;
  }
  // The caller's socket is replaced only on success; on every early return, s closes its own
  // descriptor.
  socket = std::move(s);
  return 0;
}

int32_t SendAll(const TSocket& socket, std::string_view data, int stopFd, int timeoutMs) {
  while (!data.empty()) {
    const ssize_t sent = ::send(socket.Fd(), data.data(), data.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
      data.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // The time-out bounds each wait, not the whole send, so a peer that keeps taking bytes slowly
    // can exceed timeoutMs in total.
    if (const int32_t error = WaitReady(socket.Fd(), POLLOUT, stopFd, timeoutMs)) return error;
  }
  return 0;
}

int32_t ReceiveOnce(const TSocket& socket, char* buffer, size_t capacity, size_t& received, int stopFd,
                    int timeoutMs) {
  received = 0;
  for (;;) {
    const ssize_t got = ::recv(socket.Fd(), buffer, capacity, 0);
    if (got >= 0) {
      received = static_cast<size_t>(got);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (const int32_t error = WaitReady(socket.Fd(), POLLIN, stopFd, timeoutMs)) return error;
  }
}

bool ParseIPv4(std::string_view text, uint32_t& address) {
  char buffer[16];
  // 16 bytes fit the longest dotted form, 15 characters plus the terminator; longer text cannot be
  // an address.
  if (text.empty() || text.size() >= sizeof buffer) return false;
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  in_addr parsed{};
  if (::inet_pton(AF_INET, buffer, &parsed) != 1) return false;
  address = ntohl(parsed.s_addr);
  return true;
}

}  // namespace brenvik
