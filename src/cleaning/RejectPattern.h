// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/Regex.h"

namespace brenvik {

// The reject expression of the address check. Compiled on first use and kept until the
// pattern is set again. A pattern that does not compile is reported once through the log and
// then rejects nothing. Not thread-safe (one running action owns it).
class TRejectPattern {
 public:
  using TLog = std::function<void(const std::string&)>;

  void Set(std::string_view pattern);
  const std::string& Pattern() const noexcept { return pattern_; }

  // True when the pattern is non-empty, compiles and matches somewhere in `address`. An error
  // while matching counts as no match.
  bool Matches(std::string_view address, const TLog& log);

 private:
  std::string pattern_;
  std::unique_ptr<TRegex> regex_;
  bool compiled_ = false;  // compilation was tried for the current pattern
};

}  // namespace brenvik
