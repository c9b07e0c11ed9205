// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

class TOutFile;
class TSyncWriteStringList;

// A per-domain set of the block filter: a line whose address domain (the text after the last
// "@" of its key, letter case ignored) is in `Domains` is also written to `Output`.
// `Domains` must be sorted (TSyncWriteStringList::Sort) before filtering starts and is only read
// while it runs; `Output` must be open and created shared, because the matching threads write
// to it. Neither is owned.
struct TDomainSetOutput {
  const TSyncWriteStringList* Domains = nullptr;
  TOutFile* Output = nullptr;
};

// What the block filter tests and how it routes a line. A line "hits" when a search string, an
// expression, a typed address ending or a domain-file entry matches its key; in keep mode the
// hitting lines pass, in remove mode the others.
struct TFilterSettings {
  static constexpr int kMaxThreads = 64;
  static constexpr int kMaxFields = 40;

  bool RemoveMode = false;
  // The key is the address field of the line (from after the "," or TAB before the first "@" to
  // the next "," or TAB); without it the whole line.
  bool MultiColumn = false;
  // With MultiColumn: strings and expressions test the whole line / the selected fields.
  bool InWholeLines = false;
  bool InFields = false;
  std::bitset<kMaxFields> Fields;  // bit f: field f + 1
  // Search strings and expressions, unclassified ("//x", "/re/flags", "^anchored$", ...).
  std::vector<std::string> Patterns;
  // Typed address endings: a key ending in one of them hits (no boundary required).
  std::vector<std::string> Endings;
  // Files whose first column (up to "," or TAB) holds domains; the rest of a line are its extra
  // columns. They need no particular order.
  std::vector<TFileName> DomainFiles;
  // A domain-file entry matches a key that ends in it right after "@" (AtBoundary) or "."
  // (DotBoundary); with neither, any key ending in it.
  bool AtBoundary = true;
  bool DotBoundary = false;
  // Keep mode with MultiColumn: a line kept by a domain-file entry gets the entry's extra
  // columns appended.
  bool AppendDomainColumns = false;
  // Matching threads (0 or 1: the reading thread marks every line itself; at most kMaxThreads).
  int Threads = 1;
  std::vector<TDomainSetOutput> DomainSets;
};

}  // namespace brenvik
