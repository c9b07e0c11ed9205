// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/IpCountryTable.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/io/InFile.h"
#include "engine/text/AsciiCase.h"
#include "netverify/NetSocket.h"

namespace brenvik {

namespace {

// The capacity grows by a fixed number of ranges at a time, not by doubling.
constexpr size_t kGrowth = 4096;

// Unknown until the first accepted line, whose form every later line must share.
enum class TValueForm { Unknown, Decimal, Dotted };

// Quotes come off only when both ends have one.
std::string_view Unquote(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    return field.substr(1, field.size() - 2);
  return field;
}

// Ten digits at most, summed in 64 bits, so "4294967296" is rejected by the range check instead of
// wrapping.
std::optional<uint32_t> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Any dot means dotted; other text is left to ParseDecimal to reject.
TValueForm FormOf(std::string_view text) {
  return text.find('.') != std::string_view::npos ? TValueForm::Dotted : TValueForm::Decimal;
}

std::optional<uint32_t> ParseValue(std::string_view text, TValueForm form) {
  if (form == TValueForm::Decimal) return ParseDecimal(text);
  uint32_t address = 0;
  if (!ParseIPv4(text, address)) return std::nullopt;
  return address;
}

void UpperCaseAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Lines are upper-cased before this, so lower-case codes in the file also qualify.
bool IsCountryCode(std::string_view field) {
  field = Unquote(field);
  return field.size() == 2 && field[0] >= 'A' && field[0] <= 'Z' && field[1] >= 'A' && field[1] <= 'Z';
}

// One line (upper-cased) read into `range`; false when it is skipped.
bool ParseLine(std::string_view line, std::string_view countryCode, TValueForm& form,
               TIpCountryRange& range) {
  // A tab anywhere in the line makes tab the separator, otherwise a comma.
  const char separator = line.find('\t') != std::string_view::npos ? '\t' : ',';
  std::string_view fields[2];
  size_t pos = 0;
  // Low and high are the first two fields; each needs a separator after it, so a line with fewer
  // than three fields is skipped.
  for (std::string_view& field : fields) {
    const size_t end = line.find(separator, pos);
    if (end == std::string_view::npos) return false;
    field = Unquote(line.substr(pos, end - pos));
    if (field.empty()) return false;
    pos = end + 1;
  }
  std::string_view code;
  // Takes the first later field that is a two-letter code; `<=` also tests an empty last field
  // after a trailing separator.
  while (pos <= line.size()) {
    size_t end = line.find(separator, pos);
    if (end == std::string_view::npos) end = line.size();
    if (IsCountryCode(line.substr(pos, end - pos))) {
      code = Unquote(line.substr(pos, end - pos));
      break;
    }
    pos = end + 1;
  }
  if (code.empty() || countryCode.size() < 1 || countryCode.size() > 2) return false;
  // Case-insensitive prefix match: a one-letter code takes every country starting with it, e.g.
  // "U" takes "US" and "UA".
  if (!SameTextAscii(code.substr(0, countryCode.size()), countryCode)) return false;
  const TValueForm lineForm = FormOf(fields[0]);
  if (FormOf(fields[1]) != lineForm || (form != TValueForm::Unknown && form != lineForm)) return false;
  const auto low = ParseValue(fields[0], lineForm);
  const auto high = ParseValue(fields[1], lineForm);
  if (!low || !high) return false;
  form = lineForm;
  // A reversed pair is stored in order.
  range.Low = std::min(*low, *high);
  range.High = std::max(*low, *high);
  range.Country[0] = code[0];
  range.Country[1] = code[1];
  return true;
}

}  // namespace

void TIpCountryTable::Add(const TIpCountryRange& range) {
  if (ranges_.size() == ranges_.capacity()) ranges_.reserve(ranges_.size() + kGrowth);
  ranges_.push_back(range);
}

const TIpCountryRange* TIpCountryTable::Find(uint32_t address) const noexcept {
  // Ranges may nest (a block and a sub-block), so the narrowest holder is looked for in all.
  const TIpCountryRange* best = nullptr;
  for (const TIpCountryRange& range : ranges_) {
    if (address < range.Low || address > range.High) continue;
    // On equal widths the earlier range stays.
    if (!best || range.High - range.Low < best->High - best->Low) best = &range;
  }
  return best;
}

std::unique_ptr<TIpCountryTable> LoadIpCountryTable(const TFileName& fileName, std::string_view countryCode) {
  // Null as well when no line is accepted, since the table is created at the first accepted range.
  if (fileName.empty() || !FileExists(fileName)) return nullptr;
  std::unique_ptr<TIpCountryTable> table;
  TValueForm form = TValueForm::Unknown;
  TInFile reader;
  reader.OpenFile(fileName);
  std::string line;
  for (bool has = reader.HasLine(); has; has = reader.ReadLine()) {
    line.assign(reader.Line());
    UpperCaseAscii(line);
    TIpCountryRange range;
    if (!ParseLine(line, countryCode, form, range)) continue;
    if (!table) table = std::make_unique<TIpCountryTable>();
    table->Add(range);
  }
  return table;
}

const TIpCountryRange* FindIpCountryRange(const TIpCountryTable* table, uint32_t address) {
  return table ? table->Find(address) : nullptr;
}

}  // namespace brenvik
