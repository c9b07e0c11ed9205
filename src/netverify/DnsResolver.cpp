// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/DnsResolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "netverify/NetSocket.h"

namespace brenvik {

namespace {

// recv reads at most this many bytes into a buffer one byte larger.
constexpr size_t kMaxDatagram = 2047;

uint16_t NextQueryId() {
  static std::atomic<uint32_t> counter{0};
  // One relaxed counter for all threads; the + 1 makes the first id 1, and the cast wraps ids
  // modulo 65536.
  return static_cast<uint16_t>(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::string_view WithoutFinalDot(std::string_view name) {
  // A trailing dot is stripped so "example.com." and "example.com" match the parsed question name.
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return name;
}

// The pending entry of one query, removed when the query is over.
class TPendingEntry {
 public:
  // The entry is added on construction and removed on destruction, so it leaves the table on every
  // return path of QueryServer.
  TPendingEntry(TPendingQueryTable& table, std::string_view name) : table_(table), handle_(table.Add(name)) {}
  ~TPendingEntry() { table_.Remove(handle_); }
  TPendingEntry(const TPendingEntry&) = delete;
  TPendingEntry& operator=(const TPendingEntry&) = delete;
  bool Take(std::vector<uint8_t>& message) { return table_.Take(handle_, message); }

 private:
  TPendingQueryTable& table_;
  TPendingQueryTable::THandle handle_;
};

int32_t SendQuery(const TSocket& socket, const std::vector<uint8_t>& query, uint32_t server, uint16_t port,
                  int stopFd, int timeoutMs) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(server);
  // EINTR retries at once; EAGAIN or EWOULDBLOCK waits for the socket to become writable, and any
  // nonzero WaitReady result is returned; any other errno is returned, 0 on success.
  for (;;) {
    if (::sendto(socket.Fd(), query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&sa),
                 sizeof sa) >= 0)
      return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (const int32_t error = WaitReady(socket.Fd(), POLLOUT, stopFd, timeoutMs)) return error;
  }
}

// Receives datagrams until one parses as an answer for `name` (or as a final error), the
// time-out passes or the stop event is set.
int32_t ReceiveAnswer(const TSocket& socket, std::string_view name, int stopFd, int timeoutMs,
                      std::vector<TDnsRecord>& records) {
  // The deadline is fixed once, so datagrams that fail to parse do not extend the total wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  uint8_t buffer[kMaxDatagram + 1] = {};
  // Starts as a time-out; a non-transient recv error replaces it, so reaching the deadline after
  // such an error reports that errno.
  int32_t result = kNetErrTimeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return result;
    if (const int32_t error = WaitReady(socket.Fd(), POLLIN, stopFd, static_cast<int>(left))) return error;
    const ssize_t size = ::recv(socket.Fd(), buffer, kMaxDatagram, 0);
    if (size < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) result = errno;
      continue;
    }
    // A datagram for another name is stored in the pending table and reported as malformed, so the
    // loop keeps waiting for this name's answer.
    result = ParseDnsAnswer(buffer, static_cast<size_t>(size), name, records, &PendingQueries());
    if (result != kDnsErrMalformed) return result;
  }
}

// One query to one server.
int32_t QueryServer(std::string_view name, uint16_t type, uint32_t server, uint16_t port, int stopFd,
                    int timeoutMs, std::vector<TDnsRecord>& records) {
  std::vector<uint8_t> query;
  try {
    query = BuildDnsQuery(NextQueryId(), name, type);
  } catch (const EDnsError&) {
    return kDnsErrBadName;
  }
  // Registered before sending, so a reply to this name that reaches another query's socket can be
  // parked here.
  TPendingEntry pending(PendingQueries(), name);
  TSocket socket;
  if (const int32_t error = OpenSocket(SOCK_DGRAM, socket)) return error;
  if (const int32_t error = SendQuery(socket, query, server, port, stopFd, timeoutMs)) return error;
  int32_t result = ReceiveAnswer(socket, name, stopFd, timeoutMs, records);
  if (result != kDnsOk) {
    std::vector<uint8_t> parked;
    // If this socket gave no good answer, a message parked by another query is tried; a null table
    // keeps it from being parked again, and a malformed one leaves the original result.
    if (pending.Take(parked)) {
      const int32_t parkedResult = ParseDnsAnswer(parked.data(), parked.size(), name, records, nullptr);
      if (parkedResult != kDnsErrMalformed) result = parkedResult;
    }
  }
  return result;
}

}  // namespace

TPendingQueryTable::THandle TPendingQueryTable::Add(std::string_view name) {
  const std::lock_guard guard(lock_);
  // The handle points at the new last entry; Remove and Take use it directly, without searching by
  // name.
  entries_.push_back(TEntry{std::string(name), {}, false});
  return std::prev(entries_.end());
}

void TPendingQueryTable::Remove(THandle handle) {
  const std::lock_guard guard(lock_);
  entries_.erase(handle);
}

// Fills the first entry of this name that holds no message yet; false when no query for the name
// is waiting. Two entries of one name each take one message.
bool TPendingQueryTable::Store(std::string_view name, const uint8_t* message, size_t size) {
  const std::lock_guard guard(lock_);
  for (TEntry& entry : entries_) {
    if (entry.HasMessage || entry.Name != name) continue;
    entry.Message.assign(message, message + size);
    entry.HasMessage = true;
    return true;
  }
  return false;
}

bool TPendingQueryTable::Take(THandle handle, std::vector<uint8_t>& message) {
  const std::lock_guard guard(lock_);
  // The message is moved out and the flag cleared, so a later message for the name can be stored
  // in this entry.
  if (!handle->HasMessage) return false;
  message = std::move(handle->Message);
  handle->HasMessage = false;
  return true;
}

TPendingQueryTable& PendingQueries() {
  // One function-local table for the whole process, created on first call and shared by every
  // thread's queries.
  static TPendingQueryTable table;
  return table;
}

int32_t ParseDnsAnswer(const uint8_t* message, size_t size, std::string_view name,
                       std::vector<TDnsRecord>& records, TPendingQueryTable* table) {
  records.clear();
  TDnsMessage parsed;
  const int32_t result = ParseDnsMessage(message, size, parsed);
  if (result == kDnsErrMalformed) return result;
  // A name check happens when the parse succeeded or still yielded a question name; a mismatch is
  // parked for its owner and reported as malformed.
  if (result == kDnsOk || !parsed.QuestionName.empty()) {
    if (parsed.QuestionName != WithoutFinalDot(name)) {
      if (table) table->Store(parsed.QuestionName, message, size);
      return kDnsErrMalformed;
    }
  }
  // A nonzero response code is reported as kDnsErrRCodeBase plus the code, before any other parse
  // error.
  if (parsed.RCode() != 0) return kDnsErrRCodeBase + parsed.RCode();
  if (result != kDnsOk) return result;
  // IN records of types A, NS and MX are kept from all three sections, whatever type was asked;
  // with none, kDnsErrNoRecord.
  for (auto* section : {&parsed.Answers, &parsed.Authority, &parsed.Additional}) {
    for (TDnsRecord& record : *section) {
      if (record.Class != kDnsClassIN) continue;
      if (record.Type == kDnsTypeA || record.Type == kDnsTypeNS || record.Type == kDnsTypeMX)
        records.push_back(std::move(record));
    }
  }
  return records.empty() ? kDnsErrNoRecord : kDnsOk;
}

int32_t DnsQueryRecords(std::string_view name, uint16_t type, const std::vector<uint32_t>& servers,
                        int stopFd, int timeoutMs, std::vector<TDnsRecord>& records, uint16_t port) {
  records.clear();
  // Only A, NS and MX queries are accepted, and at least one server is needed.
  if ((type != kDnsTypeA && type != kDnsTypeNS && type != kDnsTypeMX) || servers.empty())
    return kDnsErrInvalidArgument;
  name = WithoutFinalDot(name);
  int32_t result = kDnsErrInvalidArgument;
  for (const uint32_t server : servers) {
    result = QueryServer(name, type, server, port, stopFd, timeoutMs, records);
    // Success or a nonexistent name ends the search; any other result clears the records and tries
    // the next server, and the last server's result is returned.
    if (result == kDnsOk || result == kDnsErrNameNotExist) return result;
    records.clear();
  }
  return result;
}

}  // namespace brenvik
