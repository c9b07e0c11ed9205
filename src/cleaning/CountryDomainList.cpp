// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/CountryDomainList.h"

#include <algorithm>

#include "cleaning/AddressCharClasses.h"
#include "cleaning/Utf8Text.h"

namespace brenvik {

namespace {
// Labels are short (a dot and a few letters); longer ones can never match.
constexpr size_t kMaxLabel = 64;

// `out` must hold kMaxLabel bytes. A longer label returns false before anything is written, so the
// copy stays inside the buffer.
bool LowerLabel(std::string_view label, char* out) {
  if (label.size() > kMaxLabel) return false;
  for (size_t i = 0; i < label.size(); ++i) out[i] = AsciiLower(label[i]);
  return true;
}
}  // namespace

void TCountryDomainList::Set(const std::vector<std::string>& entries) {
  text_.clear();
  shortest_ = 1;
  longest_ = 0;
  bool first = true;
  for (const std::string& raw : entries) {
    const std::u32string decoded = DecodeUtf8(raw);
    std::u32string_view entry = TrimText(std::u32string_view(decoded));
    // An entry with any character above U+00FF becomes empty and is skipped below. Every character
    // that remains fits in one byte.
    if (std::any_of(entry.begin(), entry.end(), [](char32_t c) { return c > 0xFF; })) entry = {};
    std::string name;
    for (const char32_t c : entry) name.push_back(AsciiLower(static_cast<char>(c)));
    if (name.empty() || name == ".") continue;
    // For example, " DE " is trimmed to "DE", lower-cased to "de", stored as ".de|" and counted
    // with length 3.
    if (name.front() != '.') name.insert(name.begin(), '.');
    const int length = static_cast<int>(name.size());
    // The `first` flag lets the first kept entry replace the defaults 1 and 0, which stay in place
    // when no entry survives.
    if (first || length < shortest_) shortest_ = length;
    if (first || length > longest_) longest_ = length;
    first = false;
    text_ += name;
    text_ += '|';
  }
}

bool TCountryDomainList::Contains(std::string_view label) const {
  const int length = static_cast<int>(label.size());
  // The length bounds reject most labels before any search. On an empty list, shortest 1 is above
  // longest 0, so every label fails here.
  if (length < shortest_ || length > longest_) return false;
  char lower[kMaxLabel];
  if (!LowerLabel(label, lower)) return false;
  // This is one substring search over the whole joined text, separators included, not a comparison
  // per entry.
  return text_.find(std::string_view(lower, label.size())) != std::string::npos;
}

bool IsGenericTld(std::string_view label) {
  const int length = static_cast<int>(label.size());
  if (length < kGenericTldShortest || length > kGenericTldLongest) return false;
  char lower[kMaxLabel];
  if (!LowerLabel(label, lower)) return false;
  const size_t at = kGenericTldList.find(std::string_view(lower, label.size()));
  if (at == std::string_view::npos) return false;
  const size_t after = at + label.size();
  // A following dot or the end is required. For example, ".nam" passes the length bounds and is
  // first found at the start of ".name", but an 'e' follows, so the result is false.
  return after == kGenericTldList.size() || kGenericTldList[after] == '.';
}

}  // namespace brenvik
