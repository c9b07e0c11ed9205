// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/BlockReader.h"
#include "engine/io/LineAssembler.h"
#include "engine/io/OutFile.h"
#include "engine/runtime/MLProcess.h"
#include "listops/FilterBlockContext.h"
#include "listops/FilterLinesThread.h"
#include "listops/FilterSettings.h"

namespace brenvik {

// The block filter: tests every line of a list against search strings, expressions, typed
// address endings and domain files, on 1 to 64 matching threads, and routes it to the output
// (passing lines, in input order) or to the removed-lines file.
//
// Contract (also used by Verify Domains):
//   TBlockFilter filter(settings, log);             // may raise "No ending symbol found: /"
//   filter.LoadDomainFiles(process, reader);        // when settings.DomainFiles is not empty
//   filter.FilterFile(process, reader, request, output, removed);  // once per input
// - Expressions that do not compile are skipped and reported once through `log`.
// - Keep mode with exact domains: AtBoundary on, DotBoundary off; with AppendDomainColumns and
//   MultiColumn the kept line gets the domain line's text from its first "," or TAB on.
// - settings.DomainSets: each line whose domain is in a set is also written to the set's file
//   (by the matching threads, hence the shared writer), whether it passes or not.
// - A matching thread whose marking raised has its message logged; the block then raises
//   EBrenvikError with that message, so a run never ends as if complete with lines missing.
// - Output lines end with CR LF; over-long and empty lines go to neither file.
class TBlockFilter {
 public:
  using TLog = std::function<void(const std::string&)>;

  TBlockFilter(const TFilterSettings& settings, TLog log);
  ~TBlockFilter();
  TBlockFilter(const TBlockFilter&) = delete;
  TBlockFilter& operator=(const TBlockFilter&) = delete;

  const TFilterSettings& Settings() const noexcept { return rules_->Settings; }
  bool UsesDomainFiles() const noexcept { return !rules_->Domains.Empty(); }

  // Reads every file of settings.DomainFiles (block reader, shared line assembly) into the
  // domain index. Returns false when stopped. Raises EOSError for a file that cannot be read.
  bool LoadDomainFiles(TMLProcess& process, const TBlockReaderSettings& reader, size_t maxLineLength);
  // Adds one domain line directly (for callers that hold their domains in memory).
  void AddDomainLine(std::string_view line) { rules_->Domains.AddLine(line); }

  // Filters one input file: passing lines to `output`, the others to `removed` when given.
  // Advances the progress by each block read; returns false when the process was stopped.
  bool FilterFile(TMLProcess& process, const TBlockReaderSettings& reader, const TBlockReadRequest& request,
                  size_t maxLineLength, TOutFile& output, TOutFile* removed);

  // Marks the lines of one block (all threads); then each line's Pass and Extra are set.
  void MarkLines(std::vector<TFilterLine>& lines);

 private:
  void Route(const std::vector<TFilterLine>& lines, TOutFile& output, TOutFile* removed);

  TLog log_;
  std::unique_ptr<TFilterRules> rules_;
  std::unique_ptr<TFilterBlockContext> readerContext_;
  std::vector<std::unique_ptr<TFilterLinesThread>> threads_;
  TLineAssembler assembler_;
  std::string scratch_;
};

}  // namespace brenvik
