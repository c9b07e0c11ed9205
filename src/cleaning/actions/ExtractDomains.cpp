// SPDX-License-Identifier: GPL-3.0-or-later
// The Extract Domains action: domain names found in any text by their top-level domain, one per
// line, optionally filed into one file per public suffix afterwards.
#include "cleaning/DomainExtractor.h"
#include "cleaning/SuffixSplitter.h"
#include "cleaning/actions/ItemExtraction.h"
#include "engine/MailListUtils.h"

namespace brenvik {

namespace {

// Files the finished output by public suffix; the suffix files are put in place together with
// the output.
void SplitBySuffix(TMailListUtils& e, const TFileName& finished, TSuffixFileSet& files) {
  TSuffixSplitter splitter(e.Recognition.DomainTables, files);
  TBlockReadRequest request;
  request.FileName = finished;
  request.StageText = "file \"" + e.OutputFile.string() + "\"\r\nSeparating domains...";
  e.ProcessFileLines(request, [&](char* text, size_t length) {
    splitter.SplitDomainsBySuffix(std::string_view(text, length));
    return false;
  });
}

}  // namespace

void TMailListUtils::ExtractDomains(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Extract Domains", [&]() -> std::string {
    TItemExtractionRun run(*this);
    TDomainExtractor scanner(Recognition.DomainTables, run, {Extract.EmailDomainsOnly, Extract.SuppressWww},
                             MaxLineLength);
    TSuffixFileSet suffixFiles(SuffixFilePrefix(OutputFile), RemoveBackupFiles,
                               [this](const TFileName& name) { AddActiveOutput(name); });
    if (run.Extract(scanner) && Extract.SplitBySuffix) SplitBySuffix(*this, run.ResultFile(), suffixFiles);
    if (Process->Terminated()) {
      suffixFiles.Stopped();
    } else {
      suffixFiles.Commit();
    }
    return run.Finish();
  });
}

}  // namespace brenvik
