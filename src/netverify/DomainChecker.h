// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check of one domain: DNS lookups, removal lists, connection test and country check,
// ending in a verdict and the domain's resolved list (MX hosts or addresses).

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "shared/DnsMessage.h"

namespace brenvik {

class TIpCountryTable;
class TOutFile;
class TSyncWriteStringList;

// A removal by MX host, MX address or name server. A host matches when it or one of its parent
// names is in the list.
struct TRemovalTarget {
  bool Active = false;
  std::vector<std::string> List;               // lower-case, sorted
  TOutFile* RemovedFile = nullptr;             // shared writer of "domain,host" lines, or null
  TSyncWriteStringList* RemovedSet = nullptr;  // the removed domains, or null

  // The list entry matching `host` or one of its parent names, or nothing.
  std::optional<std::string> Match(std::string_view host) const;
  // Records the removal of `domain` because of `hit`.
  void Record(std::string_view domain, std::string_view hit) const;
};

// Read-only parameters shared by every checking thread of one pass.
struct TDomainCheckParams {
  bool AMode = false;
  bool TryConnect = false;
  bool CheckGreeting = false;
  std::string KeepCountry, ExcludeCountry;
  bool UseWhois = false;
  bool UseTable = false;
  const TIpCountryTable* Table = nullptr;
  uint16_t ConnectPort = 25;
  int DnsTimeoutMs = 5000;
  int DnsRetries = 2;
  bool SaveResolved = false;
  bool SortResolved = false;
  bool SuppressOtherDomainMX = false;
  std::vector<uint32_t> DnsServers;  // host order
  std::vector<uint32_t> BindAddresses;
  int TimeoutMs = 10000;
  std::string WhoisServer;
  uint16_t WhoisPort = 43;
  uint16_t DnsPort = kDnsPort;
  TRemovalTarget MX, MXIP, NS;

  bool CountryFiltering() const noexcept { return UseWhois || UseTable; }
};

enum class TDomainVerdict { Good, Bad, Stopped };

// Checks domains one after another for one thread: keeps that thread's copy of the server
// list (rotated on retries), its cached WHOIS server address and its random choices.
class TDomainChecker {
 public:
  // `stopFd`: the stop event's descriptor (-1: none). `seed` drives the server start index and
  // the bind address choice.
  TDomainChecker(const TDomainCheckParams& params, int stopFd, uint64_t seed);

  // The verdict for `domain`; `resolved` receives the resolved list ("," between entries).
  // Stopped: the stop event was set before a DNS query; nothing is to be written.
  TDomainVerdict Check(std::string_view domain, std::string& resolved);

 private:
  struct THost {
    std::string Name;
    bool Passed = false;
    bool HasAddressInAnswer = false;
  };
  struct TCollected {
    uint32_t Address;
    size_t Host;
  };
  // Per-domain state.
  struct TState {
    std::string_view Domain;
    std::vector<THost> Hosts;
    std::vector<TCollected> Addresses;
    uint32_t Bind = 0;
    bool Connected = false;
    bool Removed = false;
    bool LookupFailed = false;
  };

  // A lookup with retries and server rotation; sets `stopped_` when the stop event was set
  // before a query could go out.
  int32_t Query(std::string_view name, uint16_t type, std::vector<TDnsRecord>& records);
  bool NameServerRemoved(std::string_view domain, std::string& resolved);
  void CheckMX(TState& state, const std::vector<TDnsRecord>& records);
  void CheckA(TState& state, const std::vector<TDnsRecord>& records);
  void QueryMissingAddresses(TState& state);
  // Handles one address of host `host`; false when the domain was removed (the loop ends).
  // `skipHost` is set when no further address of this host needs a look.
  bool HandleAddress(TState& state, size_t host, uint32_t address, bool& skipHost);
  bool ProveConnection(uint32_t address, uint32_t bind);
  bool CountryPasses(uint32_t address);
  TDomainVerdict Verdict(TState& state, std::string& resolved);
  bool NeedConnection(const TState& state) const { return params_.TryConnect && !state.Connected; }
  bool NeedAddresses() const { return params_.CountryFiltering() || params_.MXIP.Active; }

  const TDomainCheckParams& params_;
  int stopFd_;
  std::mt19937_64 random_;
  std::vector<uint32_t> servers_;
  std::optional<uint32_t> whoisAddress_;
  bool whoisResolved_ = false;
  bool stopped_ = false;
  std::vector<TDnsRecord> records_, addressRecords_, nsRecords_;
};

}  // namespace brenvik
