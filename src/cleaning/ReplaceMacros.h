// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// The special characters of the replacement texts: "^t" TAB, "^p" CR LF, "^r" CR, "^n" LF;
// "^" followed by any other character is that character ("^^" is "^"); a final "^" is dropped.
std::string ExpandSpecialCharacters(std::string_view text);

// The replacement text with its random-number macros. Cut() removes every "{%...%}" sequence
// (at most kMaxMacros) from the text and remembers where each "{%RND(n)%}" stood; Render() gives
// the text of one line with a new number 0..n-1 at each remembered place. An empty n stands for
// the largest 32-bit signed value; an n that is not a number from 1 to that value inserts
// nothing. Numbers come from the program's generator (engine/runtime/Random.h).
class TReplaceMacros {
 public:
  static constexpr size_t kMaxMacros = 40;

  void Cut(std::string_view text);
  // The text without its macros.
  const std::string& Text() const noexcept { return text_; }
  bool HasMacros() const noexcept { return !macros_.empty(); }
  // The text for the next line; valid until the next call. Without macros, Text() itself.
  const std::string& Render();

 private:
  struct TMacro {
    size_t Position;
    uint64_t Range;  // 0: inserts nothing
  };
  static uint64_t MacroRange(std::string_view inner);

  std::string text_;
  std::vector<TMacro> macros_;
  std::string rendered_;
};

}  // namespace brenvik
