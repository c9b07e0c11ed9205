// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/WhoisQuery.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

#include "netverify/NetSocket.h"

namespace brenvik {

namespace {
// The receive buffer; only the first kReplyUsed bytes of an answer are kept.
constexpr size_t kReplyCapacity = 10000;
constexpr size_t kReplyUsed = 2049;
}  // namespace

// Each query uses one connection: the address is sent as a dotted line ended by CRLF, and the
// single receive below is the whole reply.
int32_t WhoisCountryQuery(uint32_t address, uint32_t server, uint16_t port, int stopFd, int timeoutMs,
                          std::string& reply) {
  reply.clear();
  TSocket socket;
  if (const int32_t error = TcpConnect(server, port, 0, stopFd, timeoutMs, socket)) return error;
  std::string request = std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
                        std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF) + "\r\n";
  if (const int32_t error = SendAll(socket, request, stopFd, timeoutMs)) return error;
  auto buffer = std::make_unique<char[]>(kReplyCapacity);
  size_t received = 0;
  if (const int32_t error = ReceiveOnce(socket, buffer.get(), kReplyCapacity, received, stopFd, timeoutMs))
    return error;
  // A server that closes at once gives an empty reply and the result 0.
  reply.assign(buffer.get(), std::min(received, kReplyUsed));
  return 0;
}

std::string WhoisCountryOf(std::string_view reply) {
  constexpr std::string_view kKey = "COUNTRY:";
  size_t pos = 0;
  while (pos < reply.size()) {
    size_t end = reply.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = reply.size();
    const std::string_view line = reply.substr(pos, end - pos);
    // The key must start the line and matches in any letter case. "Country: de # x" and
    // "COUNTRY:de" both give "DE", the first word after spaces or tabs, upper-cased.
    bool match = line.size() >= kKey.size();
    for (size_t i = 0; match && i < kKey.size(); ++i) {
      char c = line[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      match = c == kKey[i];
    }
    if (match) {
      size_t start = kKey.size();
      while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
      size_t stop = start;
      while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') ++stop;
      std::string value(line.substr(start, stop - start));
      for (char& c : value)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return value;
    }
    // end + 1 steps past one CR or LF; a CRLF pair yields an empty line, which cannot match.
    pos = end + 1;
  }
  return {};
}

bool ResolveWhoisServer(const std::string& server, uint32_t& address) {
  // Dotted text is used directly. A name is resolved for IPv4 stream sockets, and only the first
  // result is taken.
  if (ParseIPv4(server, address)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(server.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(found);
  return true;
}

}  // namespace brenvik
