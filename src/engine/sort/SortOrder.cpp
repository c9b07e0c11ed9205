// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sort/SortOrder.h"

#include <array>

namespace brenvik {

namespace {

using TByteTable = std::array<bool, 256>;

// Marks 0, "," and TAB, plus "@" when asked. The 0 byte follows every line, so every scan driven
// by these tables stops at the line end at the latest.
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
// Used to compare the local part of an address field, which ends at "@" before any field end.
constexpr TByteTable kLocalEnd = MakeTable(true);

// Reading bytes as unsigned makes bytes of 0x80 and above sort after ASCII.
inline const unsigned char* Bytes(const char* p) {
  return reinterpret_cast<const unsigned char*>(p);
}

// Compares two byte runs of the given lengths; the shorter sorts first on a common start.
inline int CompareBytes(const char* a, size_t lengthA, const char* b, size_t lengthB) noexcept {
  // Example: "ab" against "abc": memcmp over 2 bytes is equal, so the shorter run gives -1.
  const size_t n = lengthA < lengthB ? lengthA : lengthB;
  const int c = std::memcmp(a, b, n);
  if (c != 0) return c;
  return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

// Compares two fields up to their ends (`end` table), at most `limit` bytes; an end counts as 0.
inline int CompareField(const char* a, const char* b, const TByteTable& end,
                        size_t limit = SIZE_MAX) noexcept {
  // Both fields must end in a byte from `end`. That end maps to 0, and equal zeros return 0.
  // Example: "ab,x" against "ab\tz" is equal at i = 2. "ab" against "abc" gives 0 < 'c', so -1.
  // `limit` caps the comparison for KeyText.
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

// Up to `bytes` (<= 8) bytes of a run of `length` bytes, first byte highest.
inline uint64_t LoadBytes(const char* p, size_t length, size_t bytes) noexcept {
  // Byte-swapping the 8 loaded bytes makes integer order match byte order. With bytes < 8, the
  // shift keeps only the first `bytes` bytes.
  if (length >= 8) {  // one unaligned load
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word = __builtin_bswap64(word);
    return bytes == 8 ? word : word >> (8 * (8 - bytes));
  }
  const size_t n = length < bytes ? length : bytes;
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) value = (value << 8) | Bytes(p)[i];
  // Short runs are padded with low zero bytes, so "abc" loads as 0x616263 followed by zeros. The n
  // == 0 test avoids a 64-bit shift when bytes is 8.
  return n == 0 ? 0 : value << (8 * (bytes - n));
}

// This bit sits just above the seven key bytes (bits 0 to 55). Every keyless prefix therefore
// exceeds every keyed one, matching CompareAscending, which puts keyless lines last.
constexpr uint64_t kKeyless = uint64_t{1} << 56;

}  // namespace

bool IsFieldEnd(unsigned char c) noexcept {
  return kFieldEnd[c];
}

// Scans from KeyStart to the first ",", TAB or 0.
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
      // A line with a key sorts before a line without one.
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      // Two keyless lines compare by their whole text.
      if (a.KeyMark == 0) return CompareBytes(a.Text, a.LineLength, b.Text, b.LineLength);
      const size_t da = a.KeyMark - 1u, db = b.KeyMark - 1u;
      result = CompareBytes(a.Text + da, a.LineLength - da, b.Text + db, b.LineLength - db);
      if (result != 0) return result;
      // Equal domains: the local parts decide, "@" counting as the smallest byte.
      return CompareBytes(a.Text, da - 1, b.Text, db - 1);
    }
    case TOrderKind::DomainOnly:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      // Two keyless lines stay equal here, so only the rows tie-break can order them.
      if (a.KeyMark != 0)
        result = CompareField(a.Text + (a.KeyMark - 1), b.Text + (b.KeyMark - 1), kFieldEnd);
      break;
    case TOrderKind::AddressField:
    case TOrderKind::Column:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark != 0) result = CompareField(a.Text + a.KeyStart, b.Text + b.KeyStart, kFieldEnd);
      break;
    case TOrderKind::AddressFieldByDomain:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark != 0) {
        // The domain is compared up to its field end first. On a tie, the local part is compared
        // from KeyStart up to "@".
        result = CompareField(a.Text + (a.KeyMark - 1), b.Text + (b.KeyMark - 1), kFieldEnd);
        if (result == 0) result = CompareField(a.Text + a.KeyStart, b.Text + b.KeyStart, kLocalEnd);
      }
      break;
    case TOrderKind::KeyText:
      if ((a.KeyMark != 0) != (b.KeyMark != 0)) return a.KeyMark != 0 ? -1 : 1;
      if (a.KeyMark != 0)
        result = CompareField(a.Text + a.KeyStart, b.Text + b.KeyStart, kFieldEnd, keyLength_);
      break;
  }
  // Without the rows form, equal keys compare equal.
  if (result != 0 || !rows_) return result;
  // Rows form: on equal keys the longer line first, then the whole line.
  if (a.LineLength != b.LineLength) return a.LineLength > b.LineLength ? -1 : 1;
  // The lengths are equal here, so memcmp over one length compares the whole lines.
  return std::memcmp(a.Text, b.Text, a.LineLength);
}

namespace {

// The ascending key of a line as up to two byte runs joined by a 0 byte (see PrefixLevel).
struct TKeySpan {
  // Levels are read as bytes of A, then one 0 byte, then B. The 0 stands for "@", ranking below
  // every other byte, just as CompareAscending does it.
  const char* A = nullptr;
  size_t LengthA = 0;
  bool Joined = false;  // a 0 byte and B follow A
  const char* B = nullptr;
  size_t LengthB = 0;
  size_t Total() const noexcept { return LengthA + (Joined ? 1 + LengthB : 0); }
};

// Counts the bytes before the first byte marked in `end`, stopping at `limit`.
size_t FieldLength(const char* p, const TByteTable& end, size_t limit = SIZE_MAX) noexcept {
  size_t n = 0;
  while (n < limit && !end[Bytes(p)[n]]) ++n;
  return n;
}

}  // namespace

// Builds the same key that CompareAscending compares, so the byte order of these values matches
// Compare. Lines without a key, in the kinds that need one, leave the span empty. They then read
// as 0 with `more` false and are told apart by kKeyless.
uint64_t TSortOrder::KeyBytes(const TLineRef& line, size_t offset, size_t count, bool& more) const noexcept {
  TKeySpan span;
  switch (kind_) {
    case TOrderKind::WholeLine:
      span = {line.Text, line.LineLength};
      break;
    case TOrderKind::Domain:
      if (line.KeyMark == 0) {
        span = {line.Text, line.LineLength};
      } else {
        const size_t d = line.KeyMark - 1u;
        span = {line.Text + d, line.LineLength - d, true, line.Text, d - 1};
      }
      break;
    case TOrderKind::DomainOnly:
      if (line.KeyMark != 0) {
        const char* domain = line.Text + (line.KeyMark - 1);
        span = {domain, FieldLength(domain, kFieldEnd)};
      }
      break;
    case TOrderKind::AddressField:
    case TOrderKind::Column:
      if (line.KeyMark != 0)
        span = {line.Text + line.KeyStart, FieldLength(line.Text + line.KeyStart, kFieldEnd)};
      break;
    case TOrderKind::AddressFieldByDomain:
      if (line.KeyMark != 0) {
        const char* domain = line.Text + (line.KeyMark - 1);
        span = {domain, FieldLength(domain, kFieldEnd), true, line.Text + line.KeyStart,
                static_cast<size_t>(line.KeyMark - 2u - line.KeyStart)};
      }
      break;
    case TOrderKind::KeyText:
      if (line.KeyMark != 0)
        span = {line.Text + line.KeyStart, FieldLength(line.Text + line.KeyStart, kFieldEnd, keyLength_)};
      break;
  }
  more = offset + count < span.Total();
  // A read entirely inside A, or a span with no B, needs only one LoadBytes.
  if (offset + count <= span.LengthA || !span.Joined)  // within the first run: a direct load
    return offset < span.LengthA ? LoadBytes(span.A + offset, span.LengthA - offset, count) : 0;
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t pos = offset + i;
    unsigned byte = 0;
    if (pos < span.LengthA)
      byte = Bytes(span.A)[pos];
    else if (span.Joined && pos > span.LengthA && pos - span.LengthA - 1 < span.LengthB)
      byte = Bytes(span.B)[pos - span.LengthA - 1];
    value = (value << 8) | byte;
  }
  return value;
}

// Level 0 reports `more` as true, so groups of equal prefixes are always refined at least once.
// WholeLine's level 0 holds 8 bytes, so its level L starts at byte 8L. Other kinds start at 7 +
// 8(L - 1): byte 7 for level 1, byte 15 for level 2.
uint64_t TSortOrder::PrefixLevel(const TLineRef& line, size_t level, bool& more) const noexcept {
  uint64_t value;
  if (level == 0) {
    value = PrefixAscending(line);
    more = true;
  } else if (kind_ == TOrderKind::WholeLine) {
    const size_t offset = 8 * level;
    value = offset < line.LineLength ? LoadBytes(line.Text + offset, line.LineLength - offset, 8) : 0;
    more = offset + 8 < line.LineLength;
  } else {
    value = KeyBytes(line, 7 + 8 * (level - 1), 8, more);
  }
  // Inverting all bits reverses the unsigned order for descending sorts.
  return descending_ ? ~value : value;
}

uint64_t TSortOrder::PrefixAscending(const TLineRef& line) const noexcept {
  // WholeLine needs no class bit, because every line is its own key.
  if (kind_ == TOrderKind::WholeLine) return LoadBytes(line.Text, line.LineLength, 8);
  bool more = false;
  const bool keyless = line.KeyMark == 0;
  // The seven key bytes fill bits 0 to 55, and bit 56 marks a keyless line.
  return (keyless ? kKeyless : 0) | KeyBytes(line, 0, 7, more);
}

}  // namespace brenvik
