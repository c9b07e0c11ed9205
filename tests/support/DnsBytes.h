// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hand-made DNS messages for the resolver tests: well-formed answers and deliberately broken ones.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik::test {

class TDnsBytes {
 public:
  // A response header: `flags` (0x8180 = answer, recursion desired and available, no error).
  TDnsBytes(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers, uint16_t authority = 0,
            uint16_t additional = 0) {
    Put16(id);
    Put16(flags);
    Put16(questions);
    Put16(answers);
    Put16(authority);
    Put16(additional);
  }
  // Labels of `name` ("a.b" -> 1 a 1 b 0).
  TDnsBytes& Name(std::string_view name) {
    size_t start = 0;
    while (start < name.size()) {
      size_t dot = name.find('.', start);
      if (dot == std::string_view::npos) dot = name.size();
      Byte(static_cast<uint8_t>(dot - start));
      for (size_t i = start; i < dot; ++i) Byte(static_cast<uint8_t>(name[i]));
      start = dot + 1;
    }
    return Byte(0);
  }
  TDnsBytes& Pointer(uint16_t offset) { return Put16(static_cast<uint16_t>(0xC000 | offset)); }
  TDnsBytes& Question(std::string_view name, uint16_t type) { return Name(name).Put16(type).Put16(1); }
  // Type, class IN, TTL 60 and the data length of a record whose owner name was just written.
  TDnsBytes& RecordHead(uint16_t type, uint16_t length, uint16_t rclass = 1) {
    return Put16(type).Put16(rclass).Put16(0).Put16(60).Put16(length);
  }
  TDnsBytes& A(std::string_view owner, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    Name(owner).RecordHead(1, 4);
    return Byte(a).Byte(b).Byte(c).Byte(d);
  }
  TDnsBytes& MX(std::string_view owner, uint16_t preference, std::string_view exchange) {
    Name(owner).RecordHead(15, static_cast<uint16_t>(2 + EncodedLength(exchange)));
    return Put16(preference).Name(exchange);
  }
  TDnsBytes& Byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  TDnsBytes& Put16(uint16_t value) {
    return Byte(static_cast<uint8_t>(value >> 8)).Byte(static_cast<uint8_t>(value));
  }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  static size_t EncodedLength(std::string_view name) { return name.empty() ? 1 : name.size() + 2; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace brenvik::test
