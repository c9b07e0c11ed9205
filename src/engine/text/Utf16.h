// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvik {

// Writes the UTF-8 form of `codePoint` to `out` and returns its length (1..4); values above
// 0x10FFFF are ignored (length 0).
inline size_t EncodeUtf8(uint32_t codePoint, char* out) noexcept {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint <= 0xFFFF) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  if (codePoint <= 0x10FFFF) {
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
  }
  return 0;
}

// Converts a UTF-16 byte stream that arrives in pieces to UTF-8. Units outside D800..DFFF are
// encoded directly; a high surrogate followed by a low surrogate becomes one code point, also
// when the pair (or a unit) is split between two pieces; an unpaired surrogate is dropped.
class TUtf16Decoder {
 public:
  explicit TUtf16Decoder(bool bigEndian = false) noexcept : bigEndian_(bigEndian) {}

  void Reset(bool bigEndian) noexcept {
    bigEndian_ = bigEndian;
    hasOddByte_ = false;
    highSurrogate_ = 0;
  }

  // Bytes of output `Decode` may write for `length` input bytes.
  static constexpr size_t MaxOutput(size_t length) noexcept { return (length / 2 + 1) * 3 + 4; }

  // Decodes `length` bytes into `out` (room: MaxOutput(length)); returns the bytes written.
  size_t Decode(const char* data, size_t length, char* out) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    char* const start = out;
    size_t i = 0;
    if (hasOddByte_ && length > 0) {
      hasOddByte_ = false;
      out += Unit(Combine(oddByte_, bytes[0]), out);
      i = 1;
    }
    for (; i + 1 < length; i += 2) out += Unit(Combine(bytes[i], bytes[i + 1]), out);
    if (i < length) {
      hasOddByte_ = true;
      oddByte_ = bytes[i];
    }
    return static_cast<size_t>(out - start);
  }

 private:
  uint16_t Combine(unsigned char first, unsigned char second) const noexcept {
    return bigEndian_ ? static_cast<uint16_t>(first << 8 | second)
                      : static_cast<uint16_t>(second << 8 | first);
  }

  size_t Unit(uint16_t unit, char* out) noexcept {
    if (unit >= 0xD800 && unit <= 0xDBFF) {  // high surrogate: wait for its partner
      highSurrogate_ = unit;
      return 0;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!highSurrogate_) return 0;  // unpaired low surrogate
      const uint32_t codePoint = 0x10000 + ((uint32_t{highSurrogate_} - 0xD800) << 10) + (unit - 0xDC00);
      highSurrogate_ = 0;
      return EncodeUtf8(codePoint, out);
    }
    highSurrogate_ = 0;  // a high surrogate not followed by a low one is dropped
    return EncodeUtf8(unit, out);
  }

  bool bigEndian_;
  bool hasOddByte_ = false;
  unsigned char oddByte_ = 0;
  uint16_t highSurrogate_ = 0;
};

}  // namespace brenvik
