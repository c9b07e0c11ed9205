// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/DomainChecker.h"

#include <algorithm>

#include "engine/io/OutFile.h"
#include "engine/text/SyncWriteStringList.h"
#include "netverify/DnsResolver.h"
#include "netverify/IpCountryTable.h"
#include "netverify/NetSocket.h"
#include "netverify/WhoisQuery.h"

namespace brenvik {

namespace {

// Cap on the MX hosts kept per domain; an MX record past it adds no host, yet it is still matched
// against the MX removal list first, so it can still remove the domain.
constexpr size_t kMaxMXHosts = 10;
// Capacity of the resolved list in characters; JoinHosts stops before the first host that would
// pass it, so the list never ends in a cut-off name.
constexpr size_t kMaxResolvedText = 2047;
// The greeting must arrive within one ReceiveOnce of at most this many bytes.
constexpr size_t kGreetingCapacity = 1024;

// Folds only A–Z; every other byte passes through unchanged, which gives the lower-case form the
// removal lists are kept in.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Case-sensitive: with domain "example.org", "mx.example.org" is inside but "badexample.org" is
// not, because the character before the matching suffix must be a dot.
bool InDomain(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

// Appends the entries of `hosts` to `resolved`, "," between them, within the list's capacity.
void JoinHosts(const std::vector<std::string>& hosts, std::string& resolved) {
  resolved.clear();
  for (const std::string& host : hosts) {
    // Width this host adds: its length plus one for the comma, none for the first. With 2040
    // characters held, a 7-character host needs 8, and 2048 > 2047 ends the join.
    const size_t added = (resolved.empty() ? 0 : 1) + host.size();
    // Breaks rather than skipping, so a shorter later host is not tried either.
    if (resolved.size() + added > kMaxResolvedText) break;
    if (!resolved.empty()) resolved += ',';
    resolved += host;
  }
}

}  // namespace

// Tries the lower-cased name, then each suffix after a dot: "a.mx.example.net" looks up
// "a.mx.example.net", "mx.example.net", "example.net" and "net", returning the first entry found.
// binary_search needs List sorted.
std::optional<std::string> TRemovalTarget::Match(std::string_view host) const {
  if (!Active) return std::nullopt;
  std::string name = LowerAscii(host);
  std::string_view rest = name;
  while (!rest.empty()) {
    if (std::binary_search(List.begin(), List.end(), rest)) return std::string(rest);
    const size_t dot = rest.find('.');
    // No dot left: the last label has been tried.
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return std::nullopt;
}

void TRemovalTarget::Record(std::string_view domain, std::string_view hit) const {
  if (RemovedFile) {
    std::string line(domain);
    line += ',';
    line += hit;
    RemovedFile->WriteLine(line);
  }
  if (RemovedSet) RemovedSet->Add(domain);
}

TDomainChecker::TDomainChecker(const TDomainCheckParams& params, int stopFd, uint64_t seed)
    : params_(params), stopFd_(stopFd), random_(seed), servers_(params.DnsServers) {
  // With fewer than two servers there is nothing to rotate, and an empty list would make size() -
  // 1 wrap around.
  if (servers_.size() > 1) {
    const size_t start = std::uniform_int_distribution<size_t>(0, servers_.size() - 1)(random_);
    // The start comes from `seed`: with three servers and start 2 the order becomes third, first,
    // second.
    std::rotate(servers_.begin(), servers_.begin() + static_cast<std::ptrdiff_t>(start), servers_.end());
  }
}

int32_t TDomainChecker::Query(std::string_view name, uint16_t type, std::vector<TDnsRecord>& records) {
  int32_t result = kNetErrTimeout;
  // DnsRetries + 1 attempts. The rotation below persists in servers_, so each retry, and the next
  // lookup, begins on another server.
  for (int attempt = 0; attempt <= params_.DnsRetries; ++attempt) {
    // Checked before every attempt; stopped_ lets Check return Stopped instead of Bad.
    if (IsSignalled(stopFd_)) {
      stopped_ = true;
      records.clear();
      return kNetErrTimeout;
    }
    if (attempt > 0 && servers_.size() >= 2)
      std::rotate(servers_.begin(), servers_.begin() + 1, servers_.end());
    result = DnsQueryRecords(name, type, servers_, stopFd_, params_.DnsTimeoutMs, records, params_.DnsPort);
    // Success and a non-existent name are final answers; any other result leads to another
    // attempt.
    if (result == kDnsOk || result == kDnsErrNameNotExist) break;
  }
  return result;
}

TDomainVerdict TDomainChecker::Check(std::string_view domain, std::string& resolved) {
  resolved.clear();
  stopped_ = false;
  // The NS removal runs first and costs one NS lookup per domain; on a hit, resolved already holds
  // the name server.
  if (params_.NS.Active && NameServerRemoved(domain, resolved)) return TDomainVerdict::Bad;
  if (stopped_) return TDomainVerdict::Stopped;

  TState state;
  state.Domain = domain;
  const int32_t result = Query(domain, params_.AMode ? kDnsTypeA : kDnsTypeMX, records_);
  if (stopped_) return TDomainVerdict::Stopped;
  // Every failure, the non-existent name included, is Bad.
  if (result != kDnsOk) return TDomainVerdict::Bad;
  // One bind address per domain, used by each connection attempt; 0 when none is configured.
  if (!params_.BindAddresses.empty()) {
    const size_t pick = std::uniform_int_distribution<size_t>(0, params_.BindAddresses.size() - 1)(random_);
    state.Bind = params_.BindAddresses[pick];
  }
  if (params_.AMode) {
    CheckA(state, records_);
  } else {
    CheckMX(state, records_);
    // A separate A lookup runs only for hosts whose addresses the MX answer lacked, and only while
    // a connection is still to be proven or addresses are needed.
    if (!state.Removed && !state.Hosts.empty() && (NeedConnection(state) || NeedAddresses()))
      QueryMissingAddresses(state);
    if (stopped_) return TDomainVerdict::Stopped;
  }
  return Verdict(state, resolved);
}

bool TDomainChecker::NameServerRemoved(std::string_view domain, std::string& resolved) {
  if (Query(domain, kDnsTypeNS, nsRecords_) != kDnsOk) return false;  // decides nothing
  for (const TDnsRecord& record : nsRecords_) {
    if (record.Type != kDnsTypeNS) continue;
    if (!params_.NS.Match(record.Target)) continue;
    params_.NS.Record(domain, record.Target);
    resolved = record.Target;
    return true;
  }
  return false;
}

// Walks MX records in answer order; the first MX host on the removal list ends the walk with the
// domain removed, even if hosts were already kept.
void TDomainChecker::CheckMX(TState& state, const std::vector<TDnsRecord>& records) {
  for (const TDnsRecord& record : records) {
    if (record.Type != kDnsTypeMX) continue;
    if (params_.MX.Match(record.Target)) {
      params_.MX.Record(state.Domain, record.Target);
      state.Removed = true;
      return;
    }
    if (params_.SuppressOtherDomainMX && !InDomain(record.Target, state.Domain)) continue;
    if (state.Hosts.size() >= kMaxMXHosts) continue;
    state.Hosts.push_back(THost{record.Target, false, false});
    const size_t host = state.Hosts.size() - 1;
    if (!NeedConnection(state) && !NeedAddresses()) continue;
    bool skipHost = false;
    // A records for this host from any section of the same answer. The host is marked even while
    // skipped, so QueryMissingAddresses does not look it up again.
    for (const TDnsRecord& a : records) {
      if (a.Type != kDnsTypeA || a.Name != record.Target) continue;
      state.Hosts[host].HasAddressInAnswer = true;
      if (skipHost) continue;
      if (!HandleAddress(state, host, a.Address, skipHost)) return;
    }
  }
}

// Each A record becomes a host named by its dotted address. The MX-address removal list does not
// apply here, and connections are tried address by address until one succeeds.
void TDomainChecker::CheckA(TState& state, const std::vector<TDnsRecord>& records) {
  for (const TDnsRecord& record : records) {
    if (record.Type != kDnsTypeA) continue;
    state.Hosts.push_back(THost{FormatIPv4(record.Address), false, true});
    if (params_.CountryFiltering())
      state.Addresses.push_back(TCollected{record.Address, state.Hosts.size() - 1});
    if (NeedConnection(state) && ProveConnection(record.Address, state.Bind)) state.Connected = true;
  }
}

void TDomainChecker::QueryMissingAddresses(TState& state) {
  for (size_t host = 0; host < state.Hosts.size(); ++host) {
    if (state.Hosts[host].HasAddressInAnswer) continue;
    // Once a connection is proven and no addresses are needed, the remaining hosts are not looked
    // up.
    if (!NeedConnection(state) && !NeedAddresses()) return;
    const std::string name = state.Hosts[host].Name;
    if (Query(name, kDnsTypeA, addressRecords_) != kDnsOk) {
      // A failed lookup only drops this host, unless the stop event caused it.
      if (stopped_) return;
      continue;
    }
    bool skipHost = false;
    for (const TDnsRecord& a : addressRecords_) {
      if (a.Type != kDnsTypeA || skipHost) continue;
      if (!HandleAddress(state, host, a.Address, skipHost)) return;
    }
  }
}

// Checks the address against the MX-address removal list in dotted form (List sorted), then
// collects it for the country check in Verdict.
bool TDomainChecker::HandleAddress(TState& state, size_t host, uint32_t address, bool& skipHost) {
  if (NeedAddresses()) {
    const std::string dotted = FormatIPv4(address);
    if (params_.MXIP.Active &&
        std::binary_search(params_.MXIP.List.begin(), params_.MXIP.List.end(), dotted)) {
      params_.MXIP.Record(state.Domain, dotted);
      state.Removed = true;
      return false;
    }
    state.Addresses.push_back(TCollected{address, host});
  }
  // NeedConnection turns false after the first success, so at most one connection per domain
  // succeeds; a failure moves on to the next address.
  if (NeedConnection(state) && ProveConnection(address, state.Bind)) {
    state.Connected = true;
    // While addresses are still collected, the host's other addresses are still handled.
    if (!NeedAddresses()) skipHost = true;
  }
  return true;
}

bool TDomainChecker::ProveConnection(uint32_t address, uint32_t bind) {
  TSocket socket;
  if (TcpConnect(address, params_.ConnectPort, bind, stopFd_, params_.TimeoutMs, socket) != 0) return false;
  if (!params_.CheckGreeting) return true;
  char greeting[kGreetingCapacity];
  size_t received = 0;
  if (ReceiveOnce(socket, greeting, sizeof greeting, received, stopFd_, params_.TimeoutMs) != 0) return false;
  const std::string_view text(greeting, received);
  // The reply code may appear anywhere in the first read, as "220 " or "220-".
  return text.find("220 ") != std::string_view::npos || text.find("220-") != std::string_view::npos;
}

bool TDomainChecker::CountryPasses(uint32_t address) {
  // A non-empty KeepCountry means keep mode; otherwise ExcludeCountry is excluded.
  const bool keep = !params_.KeepCountry.empty();
  if (params_.UseTable && params_.Table) {
    const bool found = FindIpCountryRange(params_.Table, address) != nullptr;
    // A table answer that fails the test is not final: with WHOIS enabled it gets a second chance
    // below.
    if ((found && keep) || (!found && !keep)) return true;
  }
  if (!params_.UseWhois) return false;
  // The WHOIS server is resolved once per checker; a failed resolution is remembered too, so every
  // later address fails without another try.
  if (!whoisResolved_) {
    whoisResolved_ = true;
    uint32_t server = 0;
    if (ResolveWhoisServer(params_.WhoisServer, server)) whoisAddress_ = server;
  }
  if (!whoisAddress_) return false;
  std::string reply;
  // A failed exchange tells nothing about the country: the address does not pass.
  if (WhoisCountryQuery(address, *whoisAddress_, params_.WhoisPort, stopFd_, params_.TimeoutMs, reply) != 0)
    return false;
  const std::string country = WhoisCountryOf(reply);
  return keep ? country == params_.KeepCountry : country != params_.ExcludeCountry;
}

TDomainVerdict TDomainChecker::Verdict(TState& state, std::string& resolved) {
  std::vector<std::string> names;
  names.reserve(state.Hosts.size());
  for (const THost& host : state.Hosts) names.push_back(host.Name);
  bool good = false;
  if (!state.Hosts.empty() && !state.Removed) {
    const bool connectionOk = state.Connected || !params_.TryConnect;
    if (params_.CountryFiltering() && connectionOk) {
      bool anyPassed = false;
      for (const TCollected& collected : state.Addresses) {
        // A host that already passed is not asked about again, which saves WHOIS queries.
        if (state.Hosts[collected.Host].Passed || !CountryPasses(collected.Address)) continue;
        state.Hosts[collected.Host].Passed = true;
        anyPassed = true;
      }
      if (anyPassed) {
        std::vector<std::string> passed;
        for (const THost& host : state.Hosts)
          if (host.Passed) passed.push_back(host.Name);
        // With country filtering, resolved lists only the hosts with at least one passing address.
        names.swap(passed);
        good = true;
      }
    } else {
      good = connectionOk;
    }
  }
  if (params_.SortResolved) {
    for (std::string& name : names) name = LowerAscii(name);
    std::sort(names.begin(), names.end());
  }
  // Bad verdicts fill resolved as well.
  JoinHosts(names, resolved);
  return good ? TDomainVerdict::Good : TDomainVerdict::Bad;
}

}  // namespace brenvik
