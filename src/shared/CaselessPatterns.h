// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "shared/KaruText.h"

struct pcre2_real_code_8;

namespace brenvik {

// A list of regular expressions matched without regard to letter case anywhere in a server
// reply. Replies need not be valid UTF-8: invalid sequences match as non-characters.
class TCaselessPatterns {
 public:
  TCaselessPatterns();
  ~TCaselessPatterns();
  TCaselessPatterns(TCaselessPatterns&&) noexcept;
  TCaselessPatterns& operator=(TCaselessPatterns&&) noexcept;

  // Replaces the list with the non-empty `lines`. A line that does not compile is left out
  // and makes the result false; the others are kept.
  bool Set(const TLineList& lines);
  const TLineList& Lines() const noexcept { return lines_; }
  // True when any expression matches somewhere in `text`. Thread-safe.
  bool Matches(std::string_view text) const;

 private:
  struct TCodeFree {
    void operator()(pcre2_real_code_8* code) const noexcept;
  };
  TLineList lines_;
  std::vector<std::unique_ptr<pcre2_real_code_8, TCodeFree>> codes_;
};

}  // namespace brenvik
