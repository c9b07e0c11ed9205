// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own DNS resolver: one UDP query at a time per caller, many callers at once,
// with one time-out discipline and the stop event cutting every wait short.

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shared/DnsMessage.h"

namespace brenvik {

// Results of DnsQueryRecords besides kDnsOk, kDnsErrMalformed and kDnsErrBadName; socket
// failures give errno, a time-out kNetErrTimeout (10060).
constexpr int32_t kDnsErrInvalidArgument = 87;
constexpr int32_t kDnsErrRCodeBase = 9000;  // + the response code of the answer
constexpr int32_t kDnsErrNameNotExist = 9003;
constexpr int32_t kDnsErrNoRecord = 9501;

// Queries in flight, process-wide: an answer that reached another query's socket is parked
// here under the name it answers, so that the query asking for that name can still use it.
class TPendingQueryTable {
 public:
  struct TEntry {
    std::string Name;
    std::vector<uint8_t> Message;
    bool HasMessage = false;
  };
  using THandle = std::list<TEntry>::iterator;

  THandle Add(std::string_view name);
  void Remove(THandle handle);
  // Stores `message` in the first entry for `name` that has none; false when there is none.
  bool Store(std::string_view name, const uint8_t* message, size_t size);
  // Moves out the message parked for `handle`; false when none.
  bool Take(THandle handle, std::vector<uint8_t>& message);

 private:
  std::mutex lock_;
  std::list<TEntry> entries_;
};

// The table every resolver call uses.
TPendingQueryTable& PendingQueries();

// Reads an answer to a query for `name` (exactly as asked, case-sensitive) into `records`:
// only class IN records of type A, NS and MX of every section, in message order. Returns kDnsOk,
// kDnsErrMalformed (too short, not one question, or an answer for another name, which is then
// parked in `table`), 9000 + RCODE, kDnsErrBadName (no records kept) or kDnsErrNoRecord.
int32_t ParseDnsAnswer(const uint8_t* message, size_t size, std::string_view name,
                       std::vector<TDnsRecord>& records, TPendingQueryTable* table);

// Asks `servers` (IPv4 addresses in host order, in list order) for the records of `name` and
// `type` (1, 2 or 15) on port `port`, each for at most `timeoutMs`. Stops at the first success
// and at a name that does not exist (kDnsErrNameNotExist); else returns the last error.
// `stopFd` (-1: none) cuts every wait short. Invalid type or no server: kDnsErrInvalidArgument.
int32_t DnsQueryRecords(std::string_view name, uint16_t type, const std::vector<uint32_t>& servers,
                        int stopFd, int timeoutMs, std::vector<TDnsRecord>& records,
                        uint16_t port = kDnsPort);

}  // namespace brenvik
