// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/DomainSuffixList.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "cleaning/AddressCharClasses.h"
#include "cleaning/IdnEncoder.h"
#include "cleaning/Utf8Text.h"

namespace brenvik {

namespace {

// Full Unicode lower case through the C library's UTF-8 locale (ASCII only when it is missing).
char32_t UnicodeLower(char32_t c) {
  // ASCII is lowered directly and never needs the locale.
  if (c < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(c)));
  // The locale is created once, on the first non-ASCII call, by the static local's initialisation.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // Without the locale non-ASCII characters stay as they are.
  if (!utf8) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
}

}  // namespace

void TDomainSuffixList::Sort() {
  // Sorting pairs puts equal texts next to each other, so one pass can merge them.
  std::sort(entries_.begin(), entries_.end());
  std::vector<std::pair<std::string, uint8_t>> merged;
  merged.reserve(entries_.size());
  for (auto& entry : entries_) {
    // Kinds are OR-ed: "ck" as plain (1) and "*.ck" as wildcard (2) become one entry "ck" with 3.
    if (!merged.empty() && merged.back().first == entry.first)
      merged.back().second |= entry.second;
    else
      merged.push_back(std::move(entry));
  }
  // The moved-from originals are discarded along with the old vector.
  entries_.swap(merged);
}

uint8_t TDomainSuffixList::Find(std::string_view text) const {
  // Binary search by text alone; correct only after Sort.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), text,
                                   [](const auto& entry, std::string_view key) { return entry.first < key; });
  return it != entries_.end() && it->first == text ? it->second : 0;
}

void TDomainSuffixTable::SetDomainSuffixes(const std::vector<std::string>& entries) {
  // Every bucket is emptied first, so a second call replaces the rules instead of adding to them.
  for (auto& bucket : buckets_) bucket.Clear();
  for (const std::string& raw : entries) {
    const std::u32string decoded = DecodeUtf8(raw);
    std::u32string entry(TrimText(std::u32string_view(decoded)));
    if (entry.empty()) continue;
    for (char32_t& c : entry) c = UnicodeLower(c);
    const char32_t first = entry.front();
    uint8_t kind = srPlain;
    std::u32string_view rule(entry);
    // Lines starting with U+0080-U+00FF, digits or other symbols fall through to the skip below.
    if ((first >= U'a' && first <= U'z') || first >= 0x100) {
      // a plain rule: the whole entry
    } else if (first == U'*' && entry.size() > 1 && entry[1] == U'.') {
      kind = srWildcard;
      rule.remove_prefix(2);
    } else if (first == U'!') {
      kind = srException;
      rule.remove_prefix(1);
    } else {
      continue;
    }
    const std::string encoded = EncodeIdnDomain(EncodeUtf8(rule));
    // Texts shorter than two bytes are skipped, here and again after the leading dot is removed.
    if (encoded.size() < 2) continue;
    std::string_view text(encoded);
    if (text.front() == '.') {
      text = TrimText(text.substr(1));
      if (text.size() < 2) continue;
    }
    // A negative bucket means the text has no bucket and the entry is skipped.
    const int bucket = DomainBucket(text);
    if (bucket < 0) continue;
    buckets_[static_cast<size_t>(bucket)].Add(text, kind);
  }
  // Each bucket is sorted once, after all adds, as Find requires.
  for (auto& bucket : buckets_) bucket.Sort();
}

TSuffixRule TDomainSuffixTable::FindSuffixRule(std::string_view suffix) const {
  const int bucket = DomainBucket(suffix);
  if (bucket < 0) return {};
  // Stored texts were lower-cased when added, so the key is lowered too; only ASCII letters change
  // here.
  std::string lower(suffix);
  for (char& c : lower) c = AsciiLower(c);
  const uint8_t kinds = buckets_[static_cast<size_t>(bucket)].Find(lower);
  if (!kinds) return {};
  // Each kind bit becomes its own flag; one text can report several.
  return {true, (kinds & srPlain) != 0, (kinds & srWildcard) != 0, (kinds & srException) != 0};
}

}  // namespace brenvik
