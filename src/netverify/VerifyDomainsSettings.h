// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parameters of the Verify Domains action, set by its page before a start.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "netverify/WhoisQuery.h"

namespace brenvik {

// One removal: the list file of names or addresses, the removed-domains file and, in e-mail
// mode, the removed-addresses file. An empty list name turns the removal off.
struct TDomainRemoval {
  TFileName ListFile;
  TFileName RemovedFile;
  TFileName RemovedEmailsFile;
};

struct TVerifyDomainsSettings {
  bool VerifyEmails = true;  // addresses' domains (true) or domain lists (false)
  TFileName GoodFile, BadFile;
  TFileName DupMXFile;
  int DupMXCount = 0;  // 0: no same-MX groups
  TDomainRemoval SameMX, MX, MXIP, NS;
  bool SuppressOtherDomainMX = false;
  bool AMode = false;
  bool SaveResolvedEmail = false;  // e-mail output: the resolved list appended
  bool SaveResolved = false;       // good and bad lines: the resolved list appended
  bool UseWhois = false;
  TFileName IpCountryFile;  // empty: no table
  std::string WhoisServer = std::string(kDefaultWhoisServer);
  bool TryConnect = false;
  bool CheckGreeting = false;
  std::string KeepCountry, ExcludeCountry;  // at most one set
  int Threads = 100;
  int TimeoutMs = 10000;
  int DnsTimeoutMs = 5000;
  int DnsRetries = 2;
  uint16_t ConnectPort = 25;
  std::vector<std::string> DnsServers;     // empty: the system's
  std::vector<std::string> BindAddresses;  // empty: no IP rotation
};

}  // namespace brenvik
