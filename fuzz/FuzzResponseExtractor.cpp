// SPDX-License-Identifier: GPL-3.0-or-later
// JSON and XML extraction rules over arbitrary response bodies and rule texts: no crash, no
// exception, and one field per rule with a known prefix.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "extension/ResponseExtractor.h"

using namespace brenvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Rules first, one per line up to an empty line; the rest is the body.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find("\n\n");
  const std::string_view ruleText =
      split == std::string_view::npos ? std::string_view() : bytes.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? bytes : bytes.substr(split + 2);
  std::vector<std::string> rules;
  size_t known = 0;
  for (size_t at = 0; at <= ruleText.size() && !ruleText.empty();) {
    size_t end = ruleText.find('\n', at);
    if (end == std::string_view::npos) end = ruleText.size();
    rules.emplace_back(ruleText.substr(at, end - at));
    if (rules.back().starts_with("JSON:") || rules.back().starts_with("XML:")) ++known;
    at = end + 1;
  }
  try {
    const TResponseExtractor extractor(body, rules, [](const std::string&) {});
    if (extractor.Fields(rules).size() != known) fuzz::Fail();
  } catch (...) {
    fuzz::Fail();
  }
  return 0;
}
