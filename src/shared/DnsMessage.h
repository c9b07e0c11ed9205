// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The DNS message format (RFC 1035) for the two DNS clients: the extension's lookups and the
// program's own resolver. Only building one-question queries and reading answers.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

constexpr uint16_t kDnsTypeA = 1;
constexpr uint16_t kDnsTypeNS = 2;
constexpr uint16_t kDnsTypeCNAME = 5;
constexpr uint16_t kDnsTypeMX = 15;
constexpr uint16_t kDnsClassIN = 1;
constexpr uint16_t kDnsPort = 53;

// Results of reading a message.
constexpr int32_t kDnsOk = 0;
constexpr int32_t kDnsErrMalformed = 9502;  // too short, not one question, cut in the question
constexpr int32_t kDnsErrBadName = 9560;    // a name that cannot be decompressed

// A name that cannot be put in a query (empty label, label over 63 bytes, name too long).
class EDnsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TDnsRecord {
  std::string Name;
  uint16_t Type = 0;
  uint16_t Class = 0;
  uint32_t TTL = 0;
  uint32_t Address = 0;     // type A: the address, most significant byte first (1.2.3.4 = 0x01020304)
  uint16_t Preference = 0;  // type MX
  std::string Target;       // MX exchange, NS host, CNAME or PTR target
};

struct TDnsMessage {
  uint16_t Id = 0;
  uint16_t Flags = 0;
  std::string QuestionName;
  uint16_t QuestionType = 0;
  uint16_t QuestionClass = 0;
  std::vector<TDnsRecord> Answers, Authority, Additional;
  // A record ran past the end of the message; the records before it stand.
  bool Truncated = false;

  bool IsResponse() const noexcept { return (Flags & 0x8000) != 0; }
  int RCode() const noexcept { return Flags & 0x000F; }
};

// A query with identifier `id`, only "recursion desired" set, and one question for `name`
// (labels split at "."; a final "." is allowed), `type`, class IN. Raises EDnsError for a name
// that cannot be encoded or holds a zero byte.
std::vector<uint8_t> BuildDnsQuery(uint16_t id, std::string_view name, uint16_t type);

// Reads `message` into `result`: kDnsOk, kDnsErrMalformed (fewer than 14 bytes, a question
// count other than 1, a question cut short) or kDnsErrBadName (all records discarded).
// Names are decompressed following at most 9 pointers into at most 255 characters; a longer
// name is kept as read so far. A zero byte inside a label makes the name bad. A record that
// runs past the end ends the reading and sets Truncated.
int32_t ParseDnsMessage(const uint8_t* message, size_t size, TDnsMessage& result);

// RFC 1035 mnemonic of a record type ("A", "NS", "MX", ...); empty for other types.
std::string_view DnsTypeMnemonic(uint16_t type) noexcept;

// Dotted form of an address as stored in TDnsRecord::Address.
std::string FormatIPv4(uint32_t address);

}  // namespace brenvik
