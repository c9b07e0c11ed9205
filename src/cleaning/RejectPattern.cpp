// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/RejectPattern.h"

namespace brenvik {

void TRejectPattern::Set(std::string_view pattern) {
  // The same pattern again keeps the compiled expression; any other pattern drops it, so the next
  // Matches compiles anew.
  if (compiled_ && pattern == pattern_) return;
  pattern_.assign(pattern);
  regex_.reset();
  compiled_ = false;
}

bool TRejectPattern::Matches(std::string_view address, const TLog& log) {
  if (pattern_.empty()) return false;
  if (!compiled_) {
    // Set before compiling, so a pattern that fails is tried, and reported, only once.
    compiled_ = true;
    regex_ = CompileRegex(pattern_, log);
  }
  return regex_ && regex_->Search(address);
}

}  // namespace brenvik
