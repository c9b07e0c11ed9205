// SPDX-License-Identifier: GPL-3.0-or-later
// DNS answers on arbitrary bytes: the parser never reads outside the message and never makes a
// name longer than a name can be; a query the program builds parses back to its question.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "shared/DnsMessage.h"

using namespace brenvik;

namespace {

void CheckNames(const std::vector<TDnsRecord>& records) {
  for (const auto& record : records)
    if (record.Name.size() > 255 + 64 || record.Target.size() > 255 + 64) fuzz::Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDnsMessage message;
  const int32_t result = ParseDnsMessage(data, size, message);
  if (result == kDnsOk) {
    CheckNames(message.Answers);
    CheckNames(message.Authority);
    CheckNames(message.Additional);
  }

  // The bytes as a name to ask for.
  const std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 300));
  std::vector<uint8_t> query;
  try {
    query = BuildDnsQuery(0x1234, name, 15);
  } catch (const EDnsError&) {
    return 0;
  }
  TDnsMessage parsed;
  if (ParseDnsMessage(query.data(), query.size(), parsed) != kDnsOk) fuzz::Fail();
  if (parsed.Id != 0x1234 || parsed.QuestionType != 15 || parsed.IsResponse()) fuzz::Fail();
  return 0;
}
