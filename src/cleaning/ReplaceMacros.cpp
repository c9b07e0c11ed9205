// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/ReplaceMacros.h"

#include <charconv>
#include <limits>

#include "engine/runtime/Random.h"

namespace brenvik {

std::string ExpandSpecialCharacters(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '^') {
      result.push_back(text[i]);
      continue;
    }
    // The caret is consumed here and the switch reads the character after it: "a^tb^" gives "a",
    // TAB, "b".
    if (++i >= text.size()) break;  // a final "^" stands for nothing
    switch (text[i]) {
      case 't':
        result.push_back('\t');
        break;
      case 'p':
        result.append("\r\n");
        break;
      case 'r':
        result.push_back('\r');
        break;
      case 'n':
        result.push_back('\n');
        break;
      default:
        result.push_back(text[i]);
        break;
    }
  }
  return result;
}

uint64_t TReplaceMacros::MacroRange(std::string_view inner) {
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  // For "RND(10)", of size 7, this takes 2 bytes from offset 4, giving "10".
  const std::string_view number = inner.substr(4, inner.size() - 5);  // between "RND(" and ")"
  if (number.empty()) return kLargest;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Trailing non-digits, overflow and values above the largest give 0, and "RND(0)" also yields 0,
  // so neither inserts anything.
  if (error != std::errc() || end != number.data() + number.size() || value > kLargest) return 0;
  return value;
}

void TReplaceMacros::Cut(std::string_view text) {
  text_.clear();
  macros_.clear();
  size_t cuts = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Once kMaxMacros sequences were cut, no more are looked for and the rest of the text is kept
    // as it stands; an unclosed "{%" ends the search the same way.
    const size_t open = cuts < kMaxMacros ? text.find("{%", pos) : std::string_view::npos;
    const size_t close = open == std::string_view::npos ? open : text.find("%}", open + 2);
    if (close == std::string_view::npos) break;
    text_.append(text.substr(pos, open - pos));
    const std::string_view inner = text.substr(open + 2, close - open - 2);
    // Every "{%...%}" is dropped, but only RND macros record a place, namely the length of text_
    // so far: "id{%RND(5)%}x" gives "idx" with one macro at 2 with range 5.
    if (inner.size() >= 5 && inner.substr(0, 4) == "RND(" && inner.back() == ')')
      macros_.push_back({text_.size(), MacroRange(inner)});
    ++cuts;
    pos = close + 2;
  }
  if (pos < text.size()) text_.append(text.substr(pos));
}

const std::string& TReplaceMacros::Render() {
  if (macros_.empty()) return text_;
  rendered_ = text_;
  char digits[24];
  // Last macro first, so that the earlier positions still hold.
  for (auto it = macros_.rbegin(); it != macros_.rend(); ++it) {
    if (it->Range == 0) continue;
    const auto result = std::to_chars(digits, digits + sizeof digits, RandomBelow(it->Range));
    rendered_.insert(it->Position, digits, static_cast<size_t>(result.ptr - digits));
  }
  return rendered_;
}

}  // namespace brenvik
