// SPDX-License-Identifier: GPL-3.0-or-later
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/text/Regex.h"

#include <pcre2.h>

#include "engine/runtime/Errors.h"

namespace brenvik {

TRegex::TRegex(pcre2_code* code)
    : code_(code), matchData_(pcre2_match_data_create_from_pattern(code, nullptr)) {}

TRegex::~TRegex() {
  pcre2_match_data_free(matchData_);
  pcre2_code_free(code_);
}

std::unique_ptr<TRegex> TRegex::Compile(std::string_view pattern, uint32_t options) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                   &errorCode, &errorOffset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    throw EBrenvikError("Regular expression error:\r\n" + std::string(reinterpret_cast<char*>(message)) +
                        " at offset " + std::to_string(errorOffset));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
  return std::unique_ptr<TRegex>(new TRegex(code));
}

bool TRegex::Search(std::string_view text, size_t* matchStart, size_t* matchLength,
                    size_t startOffset) const {
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), startOffset, 0,
                             matchData_, nullptr);
  if (rc < 0) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_);
  if (matchStart) *matchStart = ovector[0];
  if (matchLength) *matchLength = ovector[1] - ovector[0];
  return true;
}

std::unique_ptr<TRegex> CompileRegex(std::string_view text,
                                     const std::function<void(const std::string&)>& log) {
  std::string_view pattern = text;
  uint32_t options = 0;
  if (!text.empty() && text.front() == '/') {
    const auto close = text.rfind('/');
    if (close == 0) return nullptr;
    pattern = text.substr(1, close - 1);
    for (const char flag : text.substr(close + 1)) {
      if (flag == 'i') options |= PCRE2_CASELESS;
      if (flag == 's') options |= PCRE2_DOTALL;
      if (flag == 'm') options |= PCRE2_MULTILINE;
    }
  }
  try {
    return TRegex::Compile(pattern, options);
  } catch (const EBrenvikError& error) {
    if (log) log(ExceptionText(error, true) + "\r\n");
    return nullptr;
  }
}

}  // namespace brenvik
