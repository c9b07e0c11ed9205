// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/FilterBlockContext.h"

#include "engine/io/OutFile.h"
#include "engine/text/SyncWriteStringList.h"
#include "listops/FilterPatterns.h"

namespace brenvik {

namespace {

inline bool IsDelimiter(char c) noexcept {
  return c == ',' || c == '\t';
}

}  // namespace

TFilterRules::TFilterRules(const TFilterSettings& settings)
    : Settings(settings), Domains(settings.AtBoundary, settings.DotBoundary) {
  // Classifying throws EBrenvikError for an entry that starts with "/" and has no second "/".
  TFilterPatterns patterns = ClassifyFilterEntries(settings.Patterns);
  Strings = std::move(patterns.Strings);
  Expressions = std::move(patterns.Expressions);
  Endings.Set(settings.Endings);
}

TLineKey FilterKeyOf(std::string_view line, bool multiColumn) noexcept {
  if (!multiColumn) return {line, true};
  size_t at = line.find('@');
  // With no "@" the scan starts at 0, so the key is the first field.
  if (at == std::string_view::npos) at = 0;
  size_t start = at;
  while (start > 0 && !IsDelimiter(line[start - 1])) --start;
  size_t end = at;
  while (end < line.size() && !IsDelimiter(line[end])) ++end;
  return {line.substr(start, end - start), end == line.size()};
}

TFilterBlockContext::TFilterBlockContext(const TFilterRules& rules, const TLog& log) : rules_(rules) {
  tree_.Anchors = true;
  tree_.Load(rules.Strings);
  for (const std::string& expression : rules.Expressions) {
    if (auto regex = CompileRegex(expression, log)) regexes_.push_back(std::move(regex));
  }
}

bool TFilterBlockContext::MatchesPatterns(std::string_view text) const {
  int index;
  // Any nonzero result from the tree counts as a hit; the expressions are tried only after it.
  if (tree_.Find(text, index) != 0) return true;
  for (const auto& regex : regexes_)
    if (regex->Search(text)) return true;
  return false;
}

bool TFilterBlockContext::PatternsHit(std::string_view line, const TLineKey& key) const {
  const TFilterSettings& s = rules_.Settings;
  if (s.MultiColumn && s.InFields) {
    size_t start = 0;
    // Fields are cut at every "," and TAB, quotes included, and at most kMaxFields are read; empty
    // fields are never tested.
    for (size_t field = 0; field < TFilterSettings::kMaxFields && start <= line.size(); ++field) {
      size_t end = start;
      while (end < line.size() && !IsDelimiter(line[end])) ++end;
      if (s.Fields.test(field) && end > start && MatchesPatterns(line.substr(start, end - start)))
        return true;
      start = end + 1;
    }
    return false;
  }
  // When the address field ends the line, or InWholeLines is set, the whole line is tested instead
  // of the key alone.
  if ((s.MultiColumn && s.InWholeLines) || key.FieldEndsLine) return MatchesPatterns(line);
  return MatchesPatterns(key.Key);
}

bool TFilterBlockContext::EndingsHit(std::string_view key) const noexcept {
  if (rules_.Endings.Empty()) return false;
  if (rules_.Settings.MultiColumn && !key.empty() && key.front() == '"') {
    key.remove_prefix(1);
    key = key.substr(0, key.find('"'));
  }
  return rules_.Endings.EndsWithEntry(key);
}

void TFilterBlockContext::MarkLine(TFilterLine& line) const {
  const std::string_view text(line.Text, line.Length);
  const TLineKey key = FilterKeyOf(text, rules_.Settings.MultiColumn);
  const TFilterSettings& s = rules_.Settings;
  // Domain files are consulted only when patterns and endings found nothing, so Extra can only
  // come from a domain-file match.
  bool hit = (HasPatterns() && PatternsHit(text, key)) || EndingsHit(key.Key);
  line.Extra = {};
  if (!hit && !rules_.Domains.Empty()) {
    std::string_view extra;
    hit = rules_.Domains.Match(key.Key, extra);
    if (hit && !s.RemoveMode && s.AppendDomainColumns && s.MultiColumn) line.Extra = extra;
  }
  // The line passes on a hit in keep mode and on a miss in remove mode.
  line.Pass = hit != s.RemoveMode;
  // Domain sets receive the line whether or not it passes.
  if (!s.DomainSets.empty()) WriteToDomainSets(line, key.Key);
}

void TFilterBlockContext::WriteToDomainSets(const TFilterLine& line, std::string_view key) const {
  const size_t at = key.rfind('@');
  // A key without "@" has no domain and goes to no set.
  if (at == std::string_view::npos) return;
  const std::string_view domain = key.substr(at + 1);
  int index;
  for (const TDomainSetOutput& set : rules_.Settings.DomainSets) {
    // Entries lacking their list or output are skipped; each output is written by every matching
    // thread.
    if (set.Domains && set.Output && set.Domains->Find(domain, index))
      set.Output->WriteLine(line.Text, line.Length);
  }
}

void TFilterBlockContext::MarkLines(TFilterLine* lines, size_t count) {
  for (size_t i = 0; i < count; ++i) MarkLine(lines[i]);
}

}  // namespace brenvik
