// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace brenvik {

// A compiled PCRE2 expression (JIT-compiled where available). Not thread-safe for matching:
// each thread uses its own TRegex or its own match data.
class TRegex {
 public:
  ~TRegex();
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;

  // True when the expression matches somewhere in `text`; with a match, `matchStart` and
  // `matchLength` tell where.
  bool Search(std::string_view text, size_t* matchStart = nullptr, size_t* matchLength = nullptr,
              size_t startOffset = 0) const;

  // Compiles `pattern` with the PCRE2 option bits `options`; raises EBrenvikError with the
  // compiler's message ("Regular expression error at offset N: ...") when it does not compile.
  static std::unique_ptr<TRegex> Compile(std::string_view pattern, uint32_t options);

 private:
  TRegex(pcre2_real_code_8* code);
  pcre2_real_code_8* code_;
  pcre2_real_match_data_8* matchData_;
};

// "/pattern/flags" (flags i, s, m anywhere after the closing "/") or a plain pattern. Returns
// null when a text starting with "/" has no closing "/", or when the pattern does not compile;
// the latter is reported through `log` with the error's text after its first line, then "\r\n".
std::unique_ptr<TRegex> CompileRegex(std::string_view text,
                                     const std::function<void(const std::string&)>& log);

}  // namespace brenvik
