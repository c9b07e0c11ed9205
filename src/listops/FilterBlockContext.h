// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Regex.h"
#include "listops/AddressEndingList.h"
#include "listops/DomainFileIndex.h"
#include "listops/FilterSettings.h"
#include "listops/SearchTree.h"

namespace brenvik {

// One line of a block as the filter sees it. The text lies in the block being filtered and is
// only read. Marking sets Pass and, for a line kept by a domain-file entry whose columns are to
// be appended, Extra.
struct TFilterLine {
  const char* Text = nullptr;
  size_t Length = 0;
  bool Pass = false;
  std::string_view Extra;
};

// The matching rules shared read-only by every context of one filter run.
struct TFilterRules {
  explicit TFilterRules(const TFilterSettings& settings);

  TFilterSettings Settings;
  std::vector<std::string> Strings;      // search strings (anchors allowed)
  std::vector<std::string> Expressions;  // "/pattern/flags"
  TAddressEndingList Endings;
  TDomainFileIndex Domains;
};

// The key a line is matched by: the whole line, or with MultiColumn its address field.
struct TLineKey {
  std::string_view Key;
  bool FieldEndsLine = true;  // nothing follows the address field
};
TLineKey FilterKeyOf(std::string_view line, bool multiColumn) noexcept;

// The matching state of one thread: its own search tree and its own compiled expressions, so
// that no two threads share a compiled pattern. Marks lines by the shared rules.
class TFilterBlockContext {
 public:
  using TLog = std::function<void(const std::string&)>;

  // Compiles the expressions; one that does not compile is skipped and reported through `log`
  // (pass no log for the copies of further threads, so each error is reported once).
  TFilterBlockContext(const TFilterRules& rules, const TLog& log);

  // Marks `count` lines. Writing a line to a per-domain set's file may raise EOSError.
  void MarkLines(TFilterLine* lines, size_t count);
  // Whether a search string or expression is found in `text` (strings first, then the
  // expressions in list order).
  bool MatchesPatterns(std::string_view text) const;

 private:
  bool HasPatterns() const noexcept { return !tree_.IsEmpty() || !regexes_.empty(); }
  bool PatternsHit(std::string_view line, const TLineKey& key) const;
  bool EndingsHit(std::string_view key) const noexcept;
  void MarkLine(TFilterLine& line) const;
  void WriteToDomainSets(const TFilterLine& line, std::string_view key) const;

  const TFilterRules& rules_;
  TSearchTree tree_;
  std::vector<std::unique_ptr<TRegex>> regexes_;
};

}  // namespace brenvik
