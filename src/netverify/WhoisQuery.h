// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The WHOIS country lookup (RFC 3912: one request line, then the server's reply).

#include <cstdint>
#include <string>
#include <string_view>

namespace brenvik {

// The WHOIS service of a regional internet address registry, asked when the country check
// uses WHOIS.
constexpr std::string_view kDefaultWhoisServer = "whois.arin.net";
constexpr uint16_t kWhoisPort = 43;

// Sends the dotted `address` + CR LF to `server` (an IPv4 address in host order) and returns in
// `reply` at most 2049 characters of one receive of up to 10000 bytes. 0 or the socket error
// (kNetErrTimeout after `timeoutMs` or the stop event).
int32_t WhoisCountryQuery(uint32_t address, uint32_t server, uint16_t port, int stopFd, int timeoutMs,
                          std::string& reply);

// The value of the first reply line that begins with "COUNTRY:" (the reply upper-cased): the
// text after the colon and its blanks up to the next blank or the line end; empty when none.
std::string WhoisCountryOf(std::string_view reply);

// Resolves `server` (a name or a dotted address) through the system resolver to its first
// IPv4 address; false when it has none.
bool ResolveWhoisServer(const std::string& server, uint32_t& address);

}  // namespace brenvik
