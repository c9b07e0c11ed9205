// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/DnsMessage.h"

namespace brenvik {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kMaxNameText = 255;
constexpr int kMaxPointers = 9;

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

enum class TNameResult { Ok, Truncated, Bad };

// Reads the (possibly compressed) name at `pos`; on return `pos` is just past the name where
// it was written (past the first pointer, if any).
TNameResult ReadName(const uint8_t* msg, size_t size, size_t& pos, std::string& name) {
  name.clear();
  size_t p = pos;
  size_t end = 0;  // where the name ends in place, once a pointer was followed
  bool jumped = false;
  bool appending = true;
  int pointers = 0;
  for (;;) {
    if (p >= size) return TNameResult::Truncated;
    const uint8_t length = msg[p];
    if (length == 0) {
      if (!jumped) end = p + 1;
      break;
    }
    if ((length & 0xC0) == 0xC0) {
      if (p + 1 >= size) return TNameResult::Truncated;
      if (!jumped) end = p + 2;
      if (!appending || pointers == kMaxPointers) break;  // a tenth pointer ends the name
      const size_t target = static_cast<size_t>(length & 0x3F) << 8 | msg[p + 1];
      if (target >= size) return TNameResult::Bad;
      ++pointers;
      jumped = true;
      p = target;
      continue;
    }
    if ((length & 0xC0) != 0) return TNameResult::Bad;  // reserved label types
    if (p + 1 + length > size) return TNameResult::Truncated;
    for (size_t i = 0; i < length; ++i)
      if (msg[p + 1 + i] == 0) return TNameResult::Bad;
    if (appending) {
      const size_t added = (name.empty() ? 0 : 1) + length;
      if (name.size() + added > kMaxNameText) {
        appending = false;  // cut short; keep what was read
        if (jumped) break;  // the end in place is known
      } else {
        if (!name.empty()) name += '.';
        name.append(reinterpret_cast<const char*>(msg + p + 1), length);
      }
    }
    p += 1 + length;
  }
  pos = end;
  return TNameResult::Ok;
}

// Reads one resource record; Truncated when it runs past the end.
TNameResult ReadRecord(const uint8_t* msg, size_t size, size_t& pos, TDnsRecord& record) {
  const TNameResult nameResult = ReadName(msg, size, pos, record.Name);
  if (nameResult != TNameResult::Ok) return nameResult;
  if (pos + 10 > size) return TNameResult::Truncated;
  record.Type = Get16(msg + pos);
  record.Class = Get16(msg + pos + 2);
  record.TTL = Get32(msg + pos + 4);
  const size_t dataLength = Get16(msg + pos + 8);
  pos += 10;
  if (pos + dataLength > size) return TNameResult::Truncated;
  const size_t dataEnd = pos + dataLength;
  size_t p = pos;
  TNameResult result = TNameResult::Ok;
  switch (record.Type) {
    case kDnsTypeA:
      if (dataLength >= 4) record.Address = Get32(msg + p);
      break;
    case kDnsTypeMX:
      if (dataLength >= 2) {
        record.Preference = Get16(msg + p);
        p += 2;
        result = ReadName(msg, dataEnd, p, record.Target);
      }
      break;
    case kDnsTypeNS:
    case kDnsTypeCNAME:
    case 12:  // PTR
      result = ReadName(msg, dataEnd, p, record.Target);
      break;
    default:
      break;
  }
  // A name in the data may point anywhere before it, but must end inside the data.
  if (result == TNameResult::Truncated) result = TNameResult::Bad;
  pos = dataEnd;
  return result;
}

}  // namespace

std::vector<uint8_t> BuildDnsQuery(uint16_t id, std::string_view name, uint16_t type) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.empty()) throw EDnsError("Bad domain name");
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + name.size() + 6);
  Put16(out, id);
  Put16(out, 0x0100);  // recursion desired
  Put16(out, 1);       // one question
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  size_t start = 0;
  for (;;) {
    const size_t dot = name.find('.', start);
    const std::string_view label =
        name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // A zero byte is refused as the reader of answers refuses it: no query for a name whose
    // answers would all be discarded.
    if (label.empty() || label.size() > 63 || label.find('\0') != std::string_view::npos)
      throw EDnsError("Bad domain name");
    out.push_back(static_cast<uint8_t>(label.size()));
    out.insert(out.end(), label.begin(), label.end());
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  out.push_back(0);
  if (out.size() - kHeaderSize > 255) throw EDnsError("Bad domain name");
  Put16(out, type);
  Put16(out, kDnsClassIN);
  return out;
}

int32_t ParseDnsMessage(const uint8_t* message, size_t size, TDnsMessage& result) {
  result = TDnsMessage{};
  if (size < 14) return kDnsErrMalformed;
  result.Id = Get16(message);
  result.Flags = Get16(message + 2);
  if (Get16(message + 4) != 1) return kDnsErrMalformed;
  const uint16_t counts[3] = {Get16(message + 6), Get16(message + 8), Get16(message + 10)};
  size_t pos = kHeaderSize;
  switch (ReadName(message, size, pos, result.QuestionName)) {
    case TNameResult::Ok:
      break;
    case TNameResult::Truncated:
      return kDnsErrMalformed;
    case TNameResult::Bad:
      return kDnsErrBadName;
  }
  if (pos + 4 > size) return kDnsErrMalformed;
  result.QuestionType = Get16(message + pos);
  result.QuestionClass = Get16(message + pos + 2);
  pos += 4;
  std::vector<TDnsRecord>* sections[3] = {&result.Answers, &result.Authority, &result.Additional};
  for (int s = 0; s < 3 && !result.Truncated; ++s) {
    for (uint16_t i = 0; i < counts[s]; ++i) {
      TDnsRecord record;
      const TNameResult read = ReadRecord(message, size, pos, record);
      if (read == TNameResult::Bad) {
        result.Answers.clear();
        result.Authority.clear();
        result.Additional.clear();
        return kDnsErrBadName;
      }
      if (read == TNameResult::Truncated) {
        result.Truncated = true;
        break;
      }
      sections[s]->push_back(std::move(record));
    }
  }
  return kDnsOk;
}

std::string_view DnsTypeMnemonic(uint16_t type) noexcept {
  static constexpr std::string_view kNames[] = {"",    "A",     "NS",    "MD", "MF",   "CNAME",
                                                "SOA", "MB",    "MG",    "MR", "NULL", "WKS",
                                                "PTR", "HINFO", "MINFO", "MX", "TXT"};
  if (type < std::size(kNames)) return kNames[type];
  switch (type) {
    case 252:
      return "AXFR";
    case 253:
      return "MAILB";
    case 254:
      return "MAILA";
    case 255:
      return "*";
    default:
      return {};
  }
}

std::string FormatIPv4(uint32_t address) {
  return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
         std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}

}  // namespace brenvik
