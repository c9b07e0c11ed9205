// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/RowJoiner.h"

#include <cstring>

#include "engine/io/OutFile.h"

namespace brenvik {

namespace {
bool IsFieldDelimiter(char c) {
  return c == ',' || c == '\t';
}
}  // namespace

// Always yields at least one field: an empty text gives one empty span, and a trailing delimiter
// gives a final empty one. A quoted field runs past its closing quote to the next delimiter, so
// `"a,b"x,c` splits into `"a,b"x` and `c`. A quote that is never closed takes the rest of the
// text.
void TRowJoiner::SplitFields(std::string_view text, std::vector<TSpan>& fields) {
  fields.clear();
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    const size_t start = i;
    if (i < n && text[i] == '"') {
      for (++i; i < n; ++i) {
        if (text[i] != '"') continue;
        if (i + 1 < n && text[i + 1] == '"') {
          ++i;  // a doubled quote belongs to the field
          continue;
        }
        ++i;  // the closing quote
        break;
      }
    }
    while (i < n && !IsFieldDelimiter(text[i])) ++i;
    fields.push_back({start, i - start});
    if (i >= n) return;
    ++i;
  }
}

void TRowJoiner::NormaliseInto(std::string_view row, std::vector<TSpan>& scratch, std::string& target,
                               std::vector<TSpan>& fields) {
  SplitFields(row, scratch);
  target.clear();
  fields.clear();
  const auto text = [&](const TSpan& span) { return row.substr(span.Start, span.Length); };
  target.append(text(scratch[0]));
  fields.push_back({0, scratch[0].Length});
  for (size_t i = 1; i < scratch.size(); ++i) {
    const std::string_view field = text(scratch[i]);
    if (field.empty()) continue;
    bool repeated = false;
    for (size_t j = 1; j < i && !repeated; ++j) repeated = text(scratch[j]) == field;
    if (repeated) continue;
    target.push_back(',');
    fields.push_back({target.size(), field.size()});
    target.append(field);
  }
}

std::string TRowJoiner::Normalise(std::string_view row) {
  std::string result;
  std::vector<TSpan> scratch, fields;
  NormaliseInto(row, scratch, result, fields);
  return result;
}

std::string_view TRowJoiner::AddressField(std::string_view text) noexcept {
  const size_t at = text.find('@');
  if (at == std::string_view::npos) return {};
  size_t start = at;
  while (start > 0 && !IsFieldDelimiter(text[start - 1])) --start;
  size_t end = at;
  while (end < text.size() && !IsFieldDelimiter(text[end])) ++end;
  return text.substr(start, end - start);
}

bool TRowJoiner::InFirstRow(std::string_view field) const noexcept {
  for (const auto& span : firstFields_)
    if (span.Length == field.size() &&
        std::memcmp(first_.data() + span.Start, field.data(), field.size()) == 0)
      return true;
  return false;
}

void TRowJoiner::AddRow(std::string_view row) {
  NormaliseInto(row, rawFields_, line_, lineFields_);
  const std::string_view address = AddressField(line_);
  // New fields are checked against the group's first row only, so a field that an earlier joined
  // row brought in is appended again when a later row repeats it.
  if (open_ && !address.empty() && address == firstAddress_) {
    for (const auto& span : lineFields_) {
      const std::string_view field(line_.data() + span.Start, span.Length);
      if (InFirstRow(field)) continue;
      joined_.push_back(',');
      joined_.append(field);
    }
    return;
  }
  // The previous group is written before joined_ is overwritten. first_ gets its own copy because
  // firstAddress_ must keep viewing it while line_ is reused. A row without an address leaves
  // firstAddress_ empty, so the next row starts a new group.
  Finish();
  joined_ = line_;
  first_ = line_;
  firstFields_ = lineFields_;
  firstAddress_ = AddressField(first_);
  open_ = true;
}

// Must be called after the last row, or the open group is never written; a second call does
// nothing.
void TRowJoiner::Finish() {
  if (!open_) return;
  out_.WriteLine(joined_);
  open_ = false;
}

}  // namespace brenvik
