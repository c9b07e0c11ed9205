// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/KaruExtHTTPResponse.h"

namespace brenvik {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

// A decimal number at `pos` not above the column limit; advances `pos` past it.
bool ReadNumber(std::string_view text, size_t& pos, int32_t& value) {
  size_t i = pos;
  int64_t number = 0;
  while (i < text.size() && IsDigit(text[i])) {
    number = number * 10 + (text[i] - '0');
    if (number > TKaruExtHTTPResponse::kMaxColumnNumber) return false;
    ++i;
  }
  if (i == pos) return false;
  pos = i;
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace

void ParseColumnList(std::string_view text, TIntList& list) {
  size_t pos = SkipBlanks(text, 0);
  for (;;) {
    int32_t first = 0;
    if (!ReadNumber(text, pos, first)) return;
    int32_t last = first;
    size_t next = SkipBlanks(text, pos);
    if (next < text.size() && text[next] == '-') {
      next = SkipBlanks(text, next + 1);
      if (!ReadNumber(text, next, last)) {
        list.Add(first);  // a trailing "-" keeps the first number only
        return;
      }
      pos = next;
    }
    for (int32_t n = first; n <= last; ++n) list.Add(n);
    if (pos >= text.size() || text[pos] != ',') return;
    ++pos;
  }
}

TKaruExtHTTPResponse::TKaruExtHTTPResponse() {
  OutputColumns.SetSorted(true);
  OutputColumns.SetNoDuplicates(true);
}

std::string TKaruExtHTTPResponse::OutColumns() const {
  if (OutputAllColumns) return "*";
  std::string text;
  const auto& items = OutputColumns.Items();
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    while (j + 1 < items.size() && items[j + 1] == items[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(items[i]);
    if (j > i) text += '-' + std::to_string(items[j]);
    i = j + 1;
  }
  return text;
}

void TKaruExtHTTPResponse::SetOutColumns(std::string_view text) {
  OutputColumns.Clear();
  OutputAllColumns = text == "*";
  if (!OutputAllColumns) ParseColumnList(text, OutputColumns);
}

bool TKaruExtHTTPResponse::ReadSetting(std::string_view name, std::string_view value) {
  if (name == "HTTPResponse.OutHTTPLog") {
    OutHTTPLog = ReadBool(value);
    return true;
  }
  if (name == "HTTPResponse.OutColumns") {
    SetOutColumns(value);
    return true;
  }
  if (name == "HTTPResponse.ExtractRules") {
    ExtractRules = SplitLines(value);
    return true;
  }
  if (name == "HTTPResponse.OutputDir") {
    OutputDir = value;
    return true;
  }
  if (name == "HTTPResponse.OutResponse") {
    OutResponse = ReadBool(value);
    return true;
  }
  return false;
}

TSettingPairs TKaruExtHTTPResponse::Settings() const {
  return {{"HTTPResponse.OutHTTPLog", BoolText(OutHTTPLog)},
          {"HTTPResponse.OutColumns", OutColumns()},
          {"HTTPResponse.ExtractRules", JoinLines(ExtractRules)},
          {"HTTPResponse.OutputDir", OutputDir},
          {"HTTPResponse.OutResponse", BoolText(OutResponse)}};
}

}  // namespace brenvik
