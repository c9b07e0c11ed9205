// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SortOrder.h"

#include <array>

namespace brenvik {

namespace {

using TByteTable = std::array<bool, 256>;

constexpr TByteTable MakeTable(bool withAt) {
  TByteTable table{};
  table[0] = true;
  table[static_cast<unsigned char>(',')] = true;
  table[static_cast<unsigned char>('\t')] = true;
  if (withAt) table[static_cast<unsigned char>('@')] = true;
  return table;
}

// Field ends, and field ends plus "@" (the end of an address field's local part).
constexpr TByteTable kFieldEnd = MakeTable(false);
constexpr TByteTable kLocalEnd = MakeTable(true);

inline const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// Compares two byte runs of the given lengths; the shorter sorts first on a common start.
inline int CompareBytes(const char* a, size_t lengthA, const char* b, size_t lengthB) noexcept {
  const size_t n = lengthA < lengthB ? lengthA : lengthB;
  const int c = std::memcmp(a, b, n);
  if (c != 0) return c;
  return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

// Compares two fields up to their ends (`end` table), at most `limit` bytes; an end counts as 0.
inline int CompareField(const char* a, const char* b, const TByteTable& end, size_t limit = SIZE_MAX) noexcept {
  const unsigned char* pa = Bytes(a);
  const unsigned char* pb = Bytes(b);
  for (size_t i = 0; i < limit; ++i) {
    const unsigned va = end[pa[i]] ? 0u : pa[i];
    const unsigned vb = end[pb[i]] ? 0u : pb[i];
    if (va != vb) return va < vb ? -1 : 1;
    if (va == 0) return 0;
  }
  return 0;
}

// Up to 7 bytes of a field (stopping at an end) in the low 56 bits, first byte highest.
inline uint64_t Load7Field(const char* p, const TByteTable& end, size_t limit = 7) noexcept {
  const unsigned char* b = Bytes(p);
  uint64_t value = 0;
  size_t i = 0;
  const size_t n = limit < 7 ? limit : 7;
  for (; i < n && !end[b[i]]; ++i) value = (value << 8) | b[i];
  return value << (8 * (7 - i));
}

// Up to `bytes` (<= 8) bytes of a run of `length` bytes, first byte highest.
inline uint64_t LoadBytes(const char* p, size_t length, size_t bytes) noexcept {
  const size_t n = length < bytes ? length : bytes;
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) value = (value << 8) | Bytes(p)[i];
  return value << (8 * (bytes - n));
}

constexpr uint64_t kKeyless = uint64_t{1} << 56;

}  // namespace

bool IsFieldEnd(unsigned char c) noexcept { return kFieldEnd[c]; }

TFieldSpan KeyField(const TLineRef& line) noexcept {
  const char* start = line.Text + line.KeyStart;
  size_t n = 0;
  while (!kFieldEnd[Bytes(start)[n]]) ++n;
  return {start, n};
}

int TSortOrder::CompareAscending(const TLineRef& a, const TLineRef& b) const noexcept {
  int result = 0;
  switch (kind_) {
    case TOrderKind::WholeLine:
      return CompareBytes(a.Text, a.LineLength, b.Text, b.LineLength);
    case TOrderKind::Domain: {
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark == 0) return CompareBytes(a.Text, a.LineLength, b.Text, b.LineLength);
      const size_t da = a.KeyMark - 1u, db = b.KeyMark - 1u;
      result = CompareBytes(a.Text + da, a.LineLength - da, b.Text + db, b.LineLength - db);
      if (result != 0) return result;
      // Equal domains: the local parts decide, "@" counting as the smallest byte.
      return CompareBytes(a.Text, da - 1, b.Text, db - 1);
    }
    case TOrderKind::AddressField:
    case TOrderKind::Column:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark != 0) result = CompareField(a.Text + a.KeyStart, b.Text + b.KeyStart, kFieldEnd);
      break;
    case TOrderKind::AddressFieldByDomain:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark != 0) {
        result = CompareField(a.Text + (a.KeyMark - 1), b.Text + (b.KeyMark - 1), kFieldEnd);
        if (result == 0) result = CompareField(a.Text + a.KeyStart, b.Text + b.KeyStart, kLocalEnd);
      }
      break;
    case TOrderKind::KeyText:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark != 0) result = CompareField(a.Text + a.KeyStart, b.Text + b.KeyStart, kFieldEnd, keyLength_);
      break;
  }
  if (result != 0 || !rows_) return result;
  // Rows form: on equal keys the longer line first, then the whole line.
  if (a.LineLength != b.LineLength) return a.LineLength > b.LineLength ? -1 : 1;
  return std::memcmp(a.Text, b.Text, a.LineLength);
}

uint64_t TSortOrder::PrefixAscending(const TLineRef& line) const noexcept {
  switch (kind_) {
    case TOrderKind::WholeLine:
      return LoadBytes(line.Text, line.LineLength, 8);
    case TOrderKind::Domain: {
      if (line.KeyMark == 0) return kKeyless | LoadBytes(line.Text, line.LineLength, 7);
      const size_t d = line.KeyMark - 1u;
      return LoadBytes(line.Text + d, line.LineLength - d, 7);
    }
    case TOrderKind::AddressField:
    case TOrderKind::Column:
      return line.KeyMark == 0 ? kKeyless : Load7Field(line.Text + line.KeyStart, kFieldEnd);
    case TOrderKind::AddressFieldByDomain:
      return line.KeyMark == 0 ? kKeyless : Load7Field(line.Text + (line.KeyMark - 1), kFieldEnd);
    case TOrderKind::KeyText:
      return line.KeyMark == 0 ? kKeyless : Load7Field(line.Text + line.KeyStart, kFieldEnd, keyLength_);
  }
  return 0;
}

}  // namespace brenvik
