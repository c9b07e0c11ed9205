// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/FilterPatterns.h"

#include "engine/runtime/Errors.h"

namespace brenvik {

TFilterPatterns ClassifyFilterEntries(const std::vector<std::string>& entries) {
  TFilterPatterns result;
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    // An entry not starting with "/", such as "^abc$", stays a string whole.
    if (entry.front() != '/') {
      result.Strings.push_back(entry);
    } else if (entry.size() > 1 && entry[1] == '/') {
      result.Strings.push_back(entry.substr(1));
    } else if (entry.find('/', 1) != std::string::npos) {
      result.Expressions.push_back(entry);
    } else {
      throw EBrenvikError("No ending symbol found: /");
    }
  }
  return result;
}

}  // namespace brenvik
