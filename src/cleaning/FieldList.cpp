// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/FieldList.h"

#include <optional>

#include "cleaning/Utf8Text.h"

namespace brenvik {

namespace {
// A decimal number, blanks around it allowed; nothing else.
std::optional<int> Number(std::string_view text) {
  text = TrimText(text);
  // At most six digits, so the value stays below 1,000,000 and cannot overflow an int.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}
}  // namespace

TFieldFlags ParseFieldList(std::string_view text) {
  TFieldFlags flags;
  // Only "*" alone, blanks allowed, selects every field; "*" inside a list is an invalid item.
  if (TrimText(text) == "*") return flags.set();
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // Without a comma this item is the last; empty items, as in "1,,3", fail Number and are
    // skipped.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const size_t dash = item.find('-');
    const std::optional<int> first = Number(item.substr(0, dash));
    // No dash means a single field. "3-5" sets bits 2 to 4, while "5-3", "0" and "38-45" set
    // nothing, because a range is dropped whole rather than clipped.
    const std::optional<int> last = dash == std::string_view::npos ? first : Number(item.substr(dash + 1));
    if (!first || !last || *first < 1 || *last > kMaxRecordFields || *last < *first) continue;
    for (int field = *first; field <= *last; ++field) flags.set(static_cast<size_t>(field - 1));
  }
  return flags;
}

}  // namespace brenvik
