// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/SeparateKey.h"

#include <array>

#include "engine/text/AsciiCase.h"
#include "listops/CountLineScanner.h"

namespace brenvik {

namespace {

bool IsDelimiter(char c) noexcept {
  return c == ',' || c == '\t';
}

// Longest group name part kept: file systems take 255 bytes per name, and the name still gets
// ".txt", a part number and a work or backup suffix.
constexpr size_t kMaxNameStem = 200;

constexpr std::array<bool, 256> MakeReplaced() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 32; ++c) table[c] = true;
  for (unsigned char c : std::string_view("\"*/:<>?\\|")) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kReplaced = MakeReplaced();

// Device names that some systems reserve for any file name starting with them and a ".", so a
// list copied there could not be opened.
bool StartsWithDeviceName(std::string_view name) noexcept {
  // The stem is everything before the first dot and is compared in lower case only, so
  // "aux.example.txt" and "com1.txt" match while "com0.txt" does not.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view stem = name.substr(0, dot);
  if (stem == "aux" || stem == "con" || stem == "nul" || stem == "prn") return true;
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return stem.substr(0, 3) == "com" || stem.substr(0, 3) == "lpt";
}

}  // namespace

// Fields are numbered from 1; a number below 1 or past the last field gives an empty view. A
// quoted field yields the text inside its quotes, with doubled quotes left doubled, and drops what
// follows the closing quote. In `x,"a,b"c,d`, field 2 is `a,b`.
std::string_view RecordField(std::string_view line, int number) noexcept {
  size_t pos = 0;
  for (int field = 1;; ++field) {
    const bool quoted = pos < line.size() && line[pos] == '"';
    size_t start = pos, end = pos;
    if (quoted) {
      start = end = pos + 1;
      while (end < line.size()) {
        if (line[end] == '"') {
          if (end + 1 < line.size() && line[end + 1] == '"') {
            end += 2;  // a doubled quote belongs to the text
            continue;
          }
          break;
        }
        ++end;
      }
      pos = end < line.size() ? end + 1 : end;  // past the closing quote
      while (pos < line.size() && !IsDelimiter(line[pos])) ++pos;
    } else {
      while (end < line.size() && !IsDelimiter(line[end])) ++end;
      pos = end;
    }
    if (field == number) return line.substr(start, end - start);
    if (pos >= line.size()) return {};
    ++pos;  // past the delimiter
  }
}

std::string_view StripUrlToHost(std::string_view value) noexcept {
  const size_t scheme = value.find("://");
  if (scheme != std::string_view::npos) value.remove_prefix(scheme + 3);
  const size_t end = value.find_first_of(":/");
  return end == std::string_view::npos ? value : value.substr(0, end);
}

// The views stored in `key` point into `line`, which must outlive them. An empty field gives
// false, and so does a line whose domain is missing or empty.
bool TSeparateKeyFinder::Find(std::string_view line, TSeparateKey& key) const noexcept {
  if (byField_) {
    std::string_view value = RecordField(line, fieldNumber_);
    if (stripUrl_) value = StripUrlToHost(value);
    key.Key = value;
    key.Address = {};
    return !value.empty();
  }
  std::string_view address, domain;
  if (!FindLineDomain(line, multiColumn_, address, domain) || domain.empty()) return false;
  key.Key = domain;
  key.Address = address;
  return true;
}

void MakeGroupFileName(std::string_view key, bool fromDomain, std::string& out) {
  // Only one leading "@" or "." is dropped, and only for domain keys. The cut to kMaxNameStem
  // comes before replacement, which maps byte to byte, so the stem stays at most 200 bytes.
  if (fromDomain && !key.empty() && (key.front() == '@' || key.front() == '.')) key.remove_prefix(1);
  if (key.size() > kMaxNameStem) key = key.substr(0, kMaxNameStem);
  out.clear();
  for (char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(kReplaced[byte] ? '_' : static_cast<char>(FoldCaseAscii(byte)));
  }
  out += ".txt";
  // The check needs ".txt" already appended, since a stem counts only when a dot follows it.
  if (StartsWithDeviceName(out)) out.insert(out.begin(), '_');
}

std::string GroupFileName(std::string_view key, bool fromDomain) {
  std::string name;
  MakeGroupFileName(key, fromDomain, name);
  return name;
}

// "mail.example.co.uk" gives "uk". A last label of 0 or more than 3 characters, as in
// "example.info", gives an empty view, and so does a domain without a dot.
std::string_view CountryCodeOf(std::string_view domain) noexcept {
  const size_t dot = domain.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view code = domain.substr(dot + 1);
  return code.size() >= 1 && code.size() <= 3 ? code : std::string_view();
}

}  // namespace brenvik
