// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/CaselessPatterns.h"

// Must come before the include so that pcre2.h declares the 8-bit API, whose code type is
// pcre2_real_code_8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace brenvik {

namespace {

struct TMatchDataFree {
  void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};

}  // namespace

// Defined here because the header only declares pcre2_real_code_8 and cannot call into PCRE2.
void TCaselessPatterns::TCodeFree::operator()(pcre2_real_code_8* code) const noexcept {
  pcre2_code_free(code);
}

// Defaulted out of line, where PCRE2's declarations are visible, so the header needs no PCRE2
// include.
TCaselessPatterns::TCaselessPatterns() = default;
TCaselessPatterns::~TCaselessPatterns() = default;
TCaselessPatterns::TCaselessPatterns(TCaselessPatterns&&) noexcept = default;
TCaselessPatterns& TCaselessPatterns::operator=(TCaselessPatterns&&) noexcept = default;

bool TCaselessPatterns::Set(const TLineList& lines) {
  // Both lists are cleared and filled together, so the same index names a pattern in each.
  lines_.clear();
  codes_.clear();
  bool allCompiled = true;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // PCRE2_MATCH_INVALID_UTF lets later matches run on invalid UTF-8 without an error.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(),
                                     PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &errorCode,
                                     &errorOffset, nullptr);
    if (!code) {
      allCompiled = false;
      continue;
    }
    lines_.push_back(line);
    codes_.emplace_back(code);
  }
  return allCompiled;
}

bool TCaselessPatterns::Matches(std::string_view text) const {
  for (const auto& code : codes_) {
    // Match data is made per pattern on every call, so no mutable state is shared between calls.
    std::unique_ptr<pcre2_match_data, TMatchDataFree> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    // If allocation fails, that pattern is skipped rather than counted as a match.
    if (!data) continue;
    // The search stops at the first match. Negative results, both no-match and errors, count as no
    // match.
    if (pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(),
                    nullptr) >= 0)
      return true;
  }
  return false;
}

}  // namespace brenvik
