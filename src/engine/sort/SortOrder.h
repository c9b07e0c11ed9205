// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>

namespace brenvik {

// One line as the sorter and the merger see it. `Text` holds the line (translated, without its
// line end), a 0 byte and, for digest, number and padded keys, the appended key text and another
// 0 byte. The key positions are computed once per line by the line source (TLineKeyer), never
// during a comparison.
struct TLineRef {
  const char* Text = nullptr;
  uint16_t StoredLength = 0;  // line + 0 (+ key text + 0)
  uint16_t LineLength = 0;
  uint16_t KeyMark = 0;   // 0: the line has no key; else 1 + offset (just after "@" for domain keys)
  uint16_t KeyStart = 0;  // offset where the compared key begins
};

// Every ordering of the sorter. All compare unsigned bytes; a field ends at ",", TAB or the line
// end and its end compares as a 0 byte, so a shorter field sorts first.
enum class TOrderKind : uint8_t {
  WholeLine,             // byte order of the whole line
  Domain,                // lines with "@" first by the text after it, then by the local part
  DomainOnly,            // lines with "@" first by the text after it up to the field end, nothing else
  AddressField,          // lines with an address field first, by that field; the others all equal
  AddressFieldByDomain,  // as AddressField, the field's domain first, then its local part
  Column,                // lines with column N first, by that column
  KeyText,               // the digest, number or padded key text over KeyLength bytes
};

// An ordering with its "rows" and descending forms. Copyable and cheap; all members are const
// and thread-safe.
class TSortOrder {
 public:
  TSortOrder() = default;
  // `keyLength` is only used by KeyText (32, 40, 64, 128, 8 or 20).
  TSortOrder(TOrderKind kind, bool rows = false, bool descending = false, uint16_t keyLength = 0)
      : kind_(kind), rows_(rows), descending_(descending), keyLength_(keyLength) {}

  TOrderKind Kind() const noexcept { return kind_; }
  bool Rows() const noexcept { return rows_; }
  bool Descending() const noexcept { return descending_; }
  uint16_t KeyLength() const noexcept { return keyLength_; }

  // <0, 0 or >0 as `a` sorts before, equal to or after `b`.
  int Compare(const TLineRef& a, const TLineRef& b) const noexcept {
    const int result = CompareAscending(a, b);
    return descending_ ? -result : result;
  }

  // A 64-bit digest of the start of the key with Prefix(a) < Prefix(b) => Compare(a, b) < 0;
  // equal prefixes say nothing. Lets the in-memory sort and the merge decide most comparisons
  // on one integer.
  uint64_t Prefix(const TLineRef& line) const noexcept {
    const uint64_t value = PrefixAscending(line);
    return descending_ ? ~value : value;
  }

  // The key as a byte string whose order (byte by byte, a shorter string first) is the
  // ordering's key order: the prefix of level 0 holds its first bytes (behind a class byte for
  // orderings that put keyless lines last), level L >= 1 the next 8 bytes each. Lines whose
  // prefixes are equal on every level up to the end of both keys have equal keys; only the
  // "rows" tie-break is then left to Compare(). `more` tells whether the key goes on past the
  // level. Lets the in-memory sort refine groups of equal prefixes without looking at the
  // line text again and again.
  uint64_t PrefixLevel(const TLineRef& line, size_t level, bool& more) const noexcept;

  // Compare() after equal prefixes (the common tail of both comparisons).
  bool Less(uint64_t prefixA, const TLineRef& a, uint64_t prefixB, const TLineRef& b) const noexcept {
    if (prefixA != prefixB) return prefixA < prefixB;
    return Compare(a, b) < 0;
  }

 private:
  int CompareAscending(const TLineRef& a, const TLineRef& b) const noexcept;
  uint64_t PrefixAscending(const TLineRef& line) const noexcept;
  uint64_t KeyBytes(const TLineRef& line, size_t offset, size_t count, bool& more) const noexcept;

  TOrderKind kind_ = TOrderKind::WholeLine;
  bool rows_ = false;
  bool descending_ = false;
  uint16_t keyLength_ = 0;
};

// Byte classes used by the orderings and the line source.
// Field ends: ",", TAB and 0 (the byte behind every line; translated text holds no 0).
bool IsFieldEnd(unsigned char c) noexcept;

// Address field, column or digest text of `line` up to its field end: [start, start + length).
struct TFieldSpan {
  const char* Start;
  size_t Length;
};
TFieldSpan KeyField(const TLineRef& line) noexcept;

}  // namespace brenvik
