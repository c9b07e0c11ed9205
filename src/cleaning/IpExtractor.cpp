// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/IpExtractor.h"

#include <cstring>

namespace brenvik {

namespace {

bool IsDigit(char c) noexcept {
  // Subtraction in unsigned char wraps bytes below '0' to large values, so one comparison tests
  // for a digit.
  return static_cast<unsigned char>(c - '0') < 10;
}

}  // namespace

TIpExtractor::TIpExtractor(IItemSink& sink, bool firstIpOnly, size_t hold)
    : TCarryOverScanner(kLeftReach, kRightReach, hold), sink_(sink), firstIpOnly_(firstIpOnly) {}

size_t TIpExtractor::AddressEnd(const char* text, size_t length, size_t dot, size_t& start) noexcept {
  // The first number, leftwards.
  size_t i = dot;
  unsigned value = 0, scale = 1;
  while (i > 0 && IsDigit(text[i - 1])) {
    // Three digits are already read and a fourth precedes them: "1234.5.6.7" gives no address at
    // this dot.
    if (dot - i == 3) return 0;  // a fourth digit
    --i;
    value += static_cast<unsigned>(text[i] - '0') * scale;
    scale *= 10;
  }
  if (i == dot || value < 1 || value > 255) return 0;
  start = i;

  // Three more numbers, rightwards.
  size_t pos = dot + 1;
  for (int numbers = 1;;) {
    size_t digits = 0;
    value = 0;
    while (pos < length && IsDigit(text[pos])) {
      if (digits == 3) return 0;  // a fourth digit
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++digits;
      ++pos;
    }
    // Later numbers may be 0-255 but need at least one digit.
    if (digits == 0 || value > 255) return 0;
    // The fourth number ends the address; pos points one past its last digit.
    if (++numbers == 4) return pos;
    if (pos >= length || text[pos] != '.') return 0;
    ++pos;
  }
}

size_t TIpExtractor::ScanText(const char* text, size_t length, size_t from, size_t to) {
  size_t pos = from;
  while (pos < to) {
    // After an address in first-only mode, the rest of the line is skipped.
    if (firstIpOnly_ && !lineStart_) {
      while (pos < to && text[pos] != '\r' && text[pos] != '\n') ++pos;
      // No line end in range: lineStart_ stays false, so skipping continues in the next call.
      if (pos == to) break;
      lineStart_ = true;
    }
    const void* hit = std::memchr(text + pos, '.', to - pos);
    if (!hit) return to;
    const size_t dot = static_cast<size_t>(static_cast<const char*>(hit) - text);
    size_t start = 0;
    // AddressEnd needs at least one byte after the dot.
    const size_t end = dot + 1 < length ? AddressEnd(text, length, dot, start) : 0;
    if (end == 0) {
      pos = dot + 1;
      continue;
    }
    if (firstIpOnly_) lineStart_ = false;
    sink_.WriteItem(text + start, end - start);
    // pos lands on the byte after the address; if that is a dot, its left number is the address's
    // last one.
    pos = end;
  }
  // An address that ran past `to` into the right context returns its end instead of `to`.
  return pos > to ? pos : to;
}

}  // namespace brenvik
