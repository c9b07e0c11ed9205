// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Quantities.h"

#include <cstdlib>

namespace brenvik {

std::string GroupDigits(int64_t number) {
  const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  const std::string digits = std::to_string(magnitude);
  std::string result = number < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ' ';
    result += digits[i];
  }
  return result;
}

namespace {

// Fills the first "%s" of `format` with `value`; a form without one gets the number in front.
std::string Fill(const std::string& format, const std::string& value) {
  const auto at = format.find("%s");
  if (at == std::string::npos) return value + " " + format;
  return format.substr(0, at) + value + format.substr(at + 2);
}

// The English defaults are the bare words; the form is "%s " + word unless a translation gives
// its own placement.
std::string FormOf(TTextKey key) {
  const std::string& text = Text(key);
  return text.find("%s") == std::string::npos ? "%s " + text : text;
}

}  // namespace

std::string FormatQuantity(int64_t n, const TQuantityForms& forms) {
  return Fill(FormOf(forms[QuantityFormIndex(n)]), GroupDigits(n));
}

std::string FormatBytes(int64_t n) {
  return FormatQuantity(n, kBytesForms);
}
std::string FormatLines(int64_t n) {
  return FormatQuantity(n, kLinesForms);
}
std::string FormatAddresses(int64_t n) {
  return FormatQuantity(n, kAddressesForms);
}

std::string FormatInDomains(int64_t n) {
  return Fill(Text(QuantityFormIndex(n) == 1 ? cInDomains1 : cInDomains), GroupDigits(n));
}

std::string FormatSize(uint64_t bytes) {
  constexpr uint64_t kKilo = 1024;
  constexpr uint64_t kMega = 1024 * 1024;
  if (bytes < kKilo) return FormatBytes(static_cast<int64_t>(bytes));
  const bool mega = bytes >= kMega;
  const uint64_t unit = mega ? kMega : kKilo;
  const uint64_t whole = bytes / unit;
  const std::string& word = Text(mega ? cMb : cKb);
  if (whole >= 10) return GroupDigits(static_cast<int64_t>(whole)) + " " + word;
  // One tenths digit, rounded to nearest and at most 9.
  uint64_t tenths = ((bytes % unit) * 10 + unit / 2) / unit;
  if (tenths > 9) tenths = 9;
  return std::to_string(whole) + "." + std::to_string(tenths) + " " + word;
}

}  // namespace brenvik
