// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/io/FileOps.h"
#include "shared/KaruText.h"

namespace brenvik {

// What the start-up test of outgoing SMTP connections needs.
struct TSmtpSelfCheckRequest {
  std::string Host;      // host[:port] to test; empty: the first MX host of Domain
  std::string Domain;    // the first domain of the input
  TLineList DNSServers;  // IPv4 addresses asked for the MX and address records
  int TimeoutMs = 15000;
  int StopFd = -1;  // readable when the run is stopped
};

// Tests that a TCP connection to port 25 (or the given port) of the host gets through.
// Returns empty text when it does, else a message for the user saying what failed.
std::string SmtpSelfCheck(const TSmtpSelfCheckRequest& request);

// The domain of the first address of the first line whose first column holds an "@", among
// the first lines of `file`; empty when there is none.
std::string FirstDomainOf(const TFileName& file);

}  // namespace brenvik
