// SPDX-License-Identifier: GPL-3.0-or-later
// The Filter Addresses action: keeps, or removes, the lines of a list that match search strings,
// expressions, address endings or domain files.
#include <optional>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "listops/BlockFilter.h"
#include "listops/actions/LineOutput.h"

namespace brenvik {

namespace {

// One result file written through a work file beside it (previous content kept until commit).
class TFilterOutput {
 public:
  // The work file is opened at once, so the previous result stays in place until Finish().
  TFilterOutput(const TFileName& name, bool removeBackup)
      : target_(TOutputTarget::WithBackup(name, removeBackup)) {
    file_.Open(target_.WorkName());
  }
  TOutFile& File() noexcept { return file_; }
  // The work file is closed before the target decides, after a stop through Stopped() and
  // otherwise through Commit().
  void Finish(bool stopped) {
    file_.Close();
    if (stopped)
      target_.Stopped();
    else
      target_.Commit();
  }

 private:
  TOutputTarget target_;
  TOutFile file_;
};

}  // namespace

// Lines from FilterStringsFile come first and the page's own patterns after them; nothing is
// merged, so a pattern given in both places appears twice.
std::vector<std::string> TMailListUtils::FilterPatternsWithFile() {
  std::vector<std::string> patterns;
  if (!FilterStringsFile.empty()) {
    TBlockReadRequest request;
    request.FileName = FilterStringsFile;
    request.NoProgress = true;
    ProcessFileLines(request, [&](char* text, size_t length) {
      patterns.emplace_back(text, length);
      return false;
    });
  }
  patterns.insert(patterns.end(), Filter.Patterns.begin(), Filter.Patterns.end());
  return patterns;
}

void TMailListUtils::FilterAddresses(TMLThread* thread, IProcessOwner* owner) {
  const std::string name = Filter.RemoveMode ? "Filter Addresses" : "Keep Addresses";
  RunProcess(thread, owner, name, [&]() -> std::string {
    // The copy takes the merged patterns, so the page's Filter keeps only its own.
    TFilterSettings settings = Filter;
    settings.Patterns = FilterPatternsWithFile();
    TBlockFilter filter(settings, [this](const std::string& line) { Process->Log(line); });
    // A failed load of the domain files returns before any output is opened, so earlier results
    // stay as they were.
    if (!settings.DomainFiles.empty() && !filter.LoadDomainFiles(*Process, ReaderSettings(), MaxLineLength))
      return {};

    TFilterOutput output(OutputFile, RemoveBackupFiles);
    // Only engaged when a file for the removed lines is named.
    std::optional<TFilterOutput> removed;
    if (!RemovedFile.empty()) removed.emplace(RemovedFile, RemoveBackupFiles);
    AddActiveOutput(OutputFile);
    if (removed) AddActiveOutput(RemovedFile);

    TBlockReadRequest request;
    request.FileName = InputFile;
    request.StageText = FileStageText(InputFile, Filter.RemoveMode ? "Filtering..." : "Keeping...");
    // FilterFile gets a null pointer when there is no removed file.
    const bool completed = filter.FilterFile(*Process, ReaderSettings(), request, MaxLineLength,
                                             output.File(), removed ? &removed->File() : nullptr);
    // Both outputs end with the same status, so after a stop neither is committed and both stay in
    // step.
    output.Finish(!completed);
    if (removed) removed->Finish(!completed);
    return {};
  });
}

}  // namespace brenvik
