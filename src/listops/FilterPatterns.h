// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace brenvik {

// The filter entries split by kind.
struct TFilterPatterns {
  std::vector<std::string> Strings;      // for a search tree with anchors
  std::vector<std::string> Expressions;  // "/pattern/flags", compiled by CompileRegex
};

// "//text" is the string "/text"; "/pattern/flags" (a second "/" somewhere) an expression;
// anything else a string. An entry starting with "/" without a second "/" raises EBrenvikError
// "No ending symbol found: /". Empty entries are dropped.
TFilterPatterns ClassifyFilterEntries(const std::vector<std::string>& entries);

}  // namespace brenvik
