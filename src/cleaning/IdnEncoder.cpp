// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/IdnEncoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "cleaning/Utf8Text.h"

namespace brenvik {

namespace {
// The standard Punycode parameters of RFC 3492.
constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72,
                   kInitialN = 128;

char Digit(uint32_t d) {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Bias adaptation: the first delta is divided by kDamp and later ones by 2; then delta/points is
// added and the result is scaled down in steps of 35.
uint32_t Adapt(uint32_t delta, uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}
}  // namespace

std::optional<std::string> PunycodeEncode(std::u32string_view label) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  std::string out;
  for (const char32_t c : label)
    if (c < 0x80) out.push_back(static_cast<char>(c));
  const uint32_t basic = static_cast<uint32_t>(out.size());
  // The '-' separates copied basic code points from the deltas and is left out when there are
  // none.
  if (basic > 0) out.push_back('-');

  uint32_t n = kInitialN, delta = 0, bias = kInitialBias, handled = basic;
  const uint32_t length = static_cast<uint32_t>(label.size());
  // Each round handles the smallest code point not yet handled, at least n.
  while (handled < length) {
    uint32_t m = kMax;
    for (const char32_t c : label)
      if (c >= n && c < m) m = c;
    // The multiplication is checked before it is done, so delta cannot wrap.
    if ((m - n) > (kMax - delta) / (handled + 1)) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    for (const char32_t c : label) {
      // Every smaller code point adds one to delta; a wrap to 0 is an overflow.
      if (c < n && ++delta == 0) return std::nullopt;
      if (c != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        // The threshold t is k - bias, clamped to 1..26.
        const uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
        if (q < t) break;
        // Variable-length digits: for "ü" alone, delta 124 gives 't', then 'd', then 'a', so the
        // result is "tda".
        out.push_back(Digit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(Digit(q));
      // The first encoded delta uses the damped adaptation.
      bias = Adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    // Moving past n makes the next round look for larger code points.
    ++delta;
    ++n;
  }
  return out;
}

std::string EncodeIdnDomain(std::string_view text) {
  const std::u32string decoded = DecodeUtf8(text);
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t dot = decoded.find(U'.', start);
    const std::u32string_view label = std::u32string_view(decoded).substr(
        start, dot == std::u32string::npos ? std::u32string::npos : dot - start);
    // An all-ASCII label, empty ones included, is copied unchanged.
    const bool ascii = std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; });
    std::optional<std::string> encoded;
    if (!ascii) encoded = PunycodeEncode(label);
    // When Punycode fails on overflow, the label is written back as UTF-8 without the prefix.
    if (encoded)
      out += "xn--" + *encoded;
    else
      out += EncodeUtf8(label);
    // Dots are kept as they are, so "a." gives "a.", with its empty last label.
    if (dot == std::u32string::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace brenvik
