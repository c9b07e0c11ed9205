// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/DomainExtractor.h"

#include <cstring>
#include <string_view>

#include "cleaning/AddressCharClasses.h"
#include "cleaning/DomainTables.h"

namespace brenvik {

namespace {

// Bytes allowed in the label after the dot: ASCII letters, digits and '-'.
bool IsLabelByte(char c) noexcept {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-';
}
// Bytes allowed while walking leftwards from the dot; '.' and '_' are accepted there but never in
// the top-level label.
bool IsDomainByte(char c) noexcept {
  return IsLabelByte(c) || c == '.' || c == '_';
}

// Rejects a candidate that starts with '.' or '-', or holds a dot next to '-' or another dot.
bool WellFormed(const char* text, size_t length) noexcept {
  // The candidate always holds at least the dot and a two-byte label, so text[0] exists.
  if (text[0] == '.' || text[0] == '-') return false;
  for (size_t i = 1; i < length; ++i) {
    if (text[i] != '.') continue;
    if (text[i - 1] == '-') return false;
    // For example "ab-.com" fails on the '-' before a dot, and "ab.-x.com" fails on the '-' after
    // one.
    if (i + 1 < length && (text[i + 1] == '-' || text[i + 1] == '.')) return false;
  }
  return true;
}

}  // namespace

// The base scanner keeps kLeftReach bytes of left context and kMaxLabel + 2 bytes of right
// context, enough for the dot, a 64-byte label and the byte after it.
TDomainExtractor::TDomainExtractor(const TDomainTables& tables, IItemSink& sink, TOptions options,
                                   size_t hold)
    : TCarryOverScanner(kLeftReach, kMaxLabel + 2, hold), tables_(tables), sink_(sink), options_(options) {}

size_t TDomainExtractor::ScanText(const char* text, size_t length, size_t from, size_t to) {
  for (size_t pos = from; pos < to;) {
    const void* hit = std::memchr(text + pos, '.', to - pos);
    if (!hit) break;
    const size_t dot = static_cast<size_t>(static_cast<const char*>(hit) - text);
    // At least two bytes must follow the dot, the shortest label ReadTopLabel accepts; CandidateAt
    // may read up to `length`, past `to`.
    if (dot + 2 < length) CandidateAt(text, length, dot);
    pos = dot + 1;
  }
  return to;
}

size_t TDomainExtractor::ReadTopLabel(const char* text, size_t length, size_t dot) {
  // The label is written just after the dot slot at kLeftReach, so CandidateAt can grow the domain
  // downwards in front of it and get one contiguous lower-case text.
  char* const label = scratch_.data() + kLeftReach + 1;
  size_t n = 0;
  for (size_t i = dot + 1; i < length && IsLabelByte(text[i]); ++i) {
    if (n == kMaxLabel) return 0;  // too long for a top-level domain
    label[n++] = AsciiLower(text[i]);
  }
  // In "example.co.uk" the dot before "co" is rejected here; the dot before "uk" yields the
  // candidate later.
  if (dot + 1 + n < length && text[dot + 1 + n] == '.') return 0;  // not the last label
  // The first two label bytes must be letters, so "1.25" or "v.2x" never reach the table lookup.
  if (n < 2 || !IsAsciiLetter(label[0]) || !IsAsciiLetter(label[1])) return 0;
  return tables_.IsTopLevelDomain(std::string_view(label, n)) ? n : 0;
}

void TDomainExtractor::CandidateAt(const char* text, size_t length, size_t dot) {
  const size_t labelLength = ReadTopLabel(text, length, dot);
  if (labelLength == 0) return;

  // Leftwards from the dot into the scratch area that ends where the label begins.
  char* const end = scratch_.data() + kLeftReach + 1 + labelLength;
  // Slot for the dot; the leftward copy ends up directly in front of the label.
  char* start = scratch_.data() + kLeftReach;
  *start = '.';
  bool email = false;
  size_t i = dot;
  // The walk covers at most kLeftReach bytes, exactly the scratch room below the dot slot.
  const size_t bound = dot > kLeftReach ? dot - kLeftReach : 0;
  while (i > bound) {
    const char c = text[i - 1];
    if (c == '@') {
      email = true;
      break;
    }
    // Stopping when '.' meets '.' leaves a leading dot: "a..b.com" stops with ".b.com", which
    // WellFormed then rejects, so nothing is written.
    if (!IsDomainByte(c) || (c == '.' && *start == '.')) break;
    *--start = AsciiLower(c);
    --i;
  }
  // The email test comes first, so a domain is dropped here before being checked for form.
  if (options_.EmailDomainsOnly && !email) return;
  size_t domainLength = static_cast<size_t>(end - start);
  if (!WellFormed(start, domainLength)) return;
  if (options_.SuppressWww && domainLength > 4 && std::memcmp(start, "www.", 4) == 0) {
    start += 4;
    domainLength -= 4;
  }
  sink_.WriteItem(start, domainLength);
}

}  // namespace brenvik
