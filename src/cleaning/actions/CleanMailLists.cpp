// SPDX-License-Identifier: GPL-3.0-or-later
// The Extract And Clean action: sources in, addresses (or records) out, then sort,
// de-duplication and small-domain thinning. Every result file is written through a work file
// and put in place only when the run completes, so a stop or an error never loses an earlier
// result.
#include <optional>
#include <string>

#include "cleaning/RecordCleaner.h"
#include "cleaning/SmallDomainThinner.h"
#include "cleaning/actions/CleanSources.h"
#include "cleaning/actions/OdbcSource.h"
#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

namespace {

std::string Title(TCleanMode mode) {
  switch (mode) {
    case TCleanMode::CleanLists:
      return "Clean Mail Lists";
    case TCleanMode::OdbcAddresses:
    case TCleanMode::OdbcRecords:
      return "Extract From ODBC";
    default:
      return "Extract And Clean";
  }
}

// One result file and its writer: the writer fills the target's work file.
struct TResultFile {
  TResultFile(const TFileName& name, bool removeBackup)
      : Target(TOutputTarget::WithBackup(name, removeBackup)) {}
  TOutputTarget Target;
};

// The run of one CleanMailLists call: owns the result targets and restores the writers of the
// engine when it ends, whatever way.
class TCleanRun {
 public:
  TCleanRun(TMailListUtils& engine, std::string title) : e_(engine), title_(std::move(title)) {}
  ~TCleanRun() {
    // The scanners hold the writers: they go first. Their held rejected texts are dropped (the
    // work files are abandoned or already complete).
    if (e_.Recognition.Running()) {
      try {
        if (e_.OutFile2) e_.OutFile2->Close();
        e_.Recognition.EndRun();
      } catch (...) {
        // A failed flush of the abandoned rejected file; the run already failed or stopped.
        if (e_.Recognition.Running()) e_.Recognition.EndRun();
      }
    }
    CloseWriters();
  }
  TCleanRun(const TCleanRun&) = delete;
  TCleanRun& operator=(const TCleanRun&) = delete;

  std::string Execute();

 private:
  void OpenResults();
  void ReadSources();
  void ReadFile(size_t index, size_t count);
  // Logs the skip line of a source kind ("XLS", "XLSX", "archive").
  void LogSkipped(size_t index, size_t count, const char* kind, const TFileName& file, bool cleanMode);
  std::string Counter(size_t index, size_t count) const {
    return std::to_string(index + 1) + "/" + std::to_string(count);
  }
  void SortOutput();
  void ThinSmallDomains();
  void CloseWriters() noexcept;

  TMailListUtils& e_;
  std::string title_;
  std::optional<TResultFile> output_, rejected_, removed_;
};

void TCleanRun::OpenResults() {
  if (e_.OutputFile.empty()) throw EBrenvikError("No output file.");
  // Backups are taken in this order: output, rejected, removed; the writers open in the order
  // rejected, removed, output, and a failure closes those opened before it (the destructor).
  output_.emplace(e_.OutputFile, e_.RemoveBackupFiles);
  if (!e_.Clean.RejectedFile.empty()) rejected_.emplace(e_.Clean.RejectedFile, e_.RemoveBackupFiles);
  if (!e_.Clean.RemovedFile.empty()) removed_.emplace(e_.Clean.RemovedFile, e_.RemoveBackupFiles);
  e_.OutFile = std::make_unique<TOutFile>();
  e_.OutFile2 = std::make_unique<TOutFile>();
  e_.OutFile3 = std::make_unique<TOutFile>();
  if (rejected_) e_.OutFile2->Open(rejected_->Target.WorkName());
  if (removed_) e_.OutFile3->Open(removed_->Target.WorkName());
  e_.OutFile->Open(output_->Target.WorkName());
}

void TCleanRun::CloseWriters() noexcept {
  for (auto* writer : {&e_.OutFile, &e_.OutFile2, &e_.OutFile3}) {
    if (!*writer) continue;
    try {
      (*writer)->Close();
    } catch (...) {
      // Closing after an error or a stop: the work file is abandoned anyway.
    }
    writer->reset();
  }
}

void TCleanRun::LogSkipped(size_t index, size_t count, const char* kind, const TFileName& file,
                           bool cleanMode) {
  e_.Process->Log(title_ + ": file " + Counter(index, count) + " (" + kind + ") \"" + file.string() +
                  "\"\r\nSkipped (" + (cleanMode ? "clean mode" : "disabled in Options") + ").");
}

void TCleanRun::ReadFile(size_t index, size_t count) {
  const TInputFile& input = e_.InputFiles[index];
  const TFileName& file = input.Name;
  const bool cleanMode = e_.Clean.CleanMode == TCleanMode::CleanLists;
  const std::string counter = Counter(index, count);
  const std::string quoted = "\"" + file.string() + "\"";

  if (HasExtension(file, ".xls")) {
    if (cleanMode || !e_.Clean.ExtractFromXLS) {
      LogSkipped(index, count, "XLS", file, cleanMode);
      return;
    }
    std::string error;
    if (HasOle2Signature(file, error)) {
      ExtractFromSpreadsheet(e_, title_, file, "file " + counter + " (XLS) " + quoted + "\r\nExtracting...");
      return;
    }
    if (!error.empty()) e_.Process->Log(error + "\r\n");
    e_.Process->Log(title_ + ": .XLS file " + quoted + " has a bad signature and will be treated as text");
  } else if (HasExtension(file, ".xlsx")) {
    if (cleanMode || !e_.Clean.ExtractFromXLSX) {
      LogSkipped(index, count, "XLSX", file, cleanMode);
    } else {
      ExtractFromArchive(e_, title_, file, "xl/sharedStrings.xml", "file " + counter + " (XLSX) " + quoted);
    }
    return;
  } else if (const TArchiveKind kind = ArchiveKindByExtension(file); kind != TArchiveKind::None) {
    if (FileSize(file) != 0 && VerifyArchive(file, kind) != TArchiveKind::None) {
      if (cleanMode || !e_.Clean.ExtractFromArchives) {
        LogSkipped(index, count, "archive", file, cleanMode);
      } else {
        ExtractFromArchive(e_, title_, file, e_.Clean.ArchiveMasks,
                           "file " + counter + " (archive) " + quoted);
      }
      return;
    }
  }

  TBlockReadRequest request;
  request.FileName = file;
  request.AllowSkip = input.FromDirectory;
  request.Translate = e_.Recognition.AddressRules.ConvertOemToAnsi;
  request.FilterChars = true;
  request.KeepHeaderAware = index == 0;
  if (cleanMode) {
    e_.Recognition.Cleaner().ResetFile();
    request.StageText = "file " + counter + " " + quoted + "\r\nCleaning...";
    e_.ProcessFileBlocks(request, [this](TBlock& block) { return e_.CleanRecordsFromBlock(block); });
  } else {
    request.StageText = "file " + counter + " " + quoted + "\r\nExtracting...";
    e_.ProcessFileBlocks(request, [this](TBlock& block) { return e_.ExtractAddressesFromBlock(block); });
  }
}

void TCleanRun::ReadSources() {
  if (e_.Clean.OdbcMode()) {
    ExtractFromQuery(e_, title_, "Extractig...");
    return;
  }
  const size_t count = e_.InputFiles.size();
  for (size_t i = 0; i < count && !e_.Process->Terminated(); ++i) ReadFile(i, count);
}

void TCleanRun::SortOutput() {
  // The header a record cleaning kept stays first; nothing else is taken for a header here.
  const bool keepHeaders = e_.KeepHeaders;
  e_.KeepHeaders = !e_.HeaderLine.empty();
  try {
    e_.SortFileBy(output_->Target.WorkName(), {}, true);
  } catch (...) {
    e_.KeepHeaders = keepHeaders;
    throw;
  }
  e_.KeepHeaders = keepHeaders;
  if (!e_.Process->Terminated()) e_.Recognition.DuplicatesCount += e_.Sorter->Duplicates;
}

void TCleanRun::ThinSmallDomains() {
  const int limit = e_.Clean.SmallDomainLimit;
  const TFileName& sorted = output_->Target.WorkName();
  TOutputTarget thinned = TOutputTarget::InPlace(sorted);
  TOutFile writer;
  writer.Open(thinned.WorkName());
  TSmallDomainThinner thinner(static_cast<size_t>(limit), e_.Clean.SmallDomainExact, e_.MultiColumn,
                              !e_.HeaderLine.empty(), writer, removed_ ? e_.OutFile3.get() : nullptr);
  TBlockReadRequest request;
  request.FileName = sorted;
  request.StageText = "\"" + e_.OutputFile.string() + "\"\r\nRemoving domains that have " +
                      std::to_string(limit) + " emails or less...";
  const bool keepHeaders = e_.KeepHeaders;
  e_.KeepHeaders = false;  // the thinner recognises the header itself
  try {
    e_.ProcessFileLines(request, [&](char* text, size_t length) {
      thinner.Line(std::string_view(text, length));
      return e_.Process->Terminated();
    });
  } catch (...) {
    e_.KeepHeaders = keepHeaders;
    throw;
  }
  e_.KeepHeaders = keepHeaders;
  if (e_.Process->Terminated()) {
    writer.Close();
    thinned.Stopped();
    return;
  }
  thinner.Finish();
  writer.Close();
  thinned.Commit();
}

std::string TCleanRun::Execute() {
  e_.Recognition.DuplicatesCount = 0;
  e_.HeaderLine.clear();
  OpenResults();
  e_.OutLength = 0;
  e_.BeginAddressRun();  // character classes, duplicate-domain set, rejected block, scanners
  ReadSources();

  TMLProcess& process = *e_.Process;
  if (!process.Terminated()) {
    e_.FlushOutBuffer();
    e_.EndAddressRun();  // writes the rejected texts still held
  }
  e_.OutFile->Close();
  if (!process.Terminated() && e_.Clean.Sort) SortOutput();
  if (!process.Terminated() && e_.Clean.SmallDomainLimit > 0 && e_.Clean.Sort && e_.SortByDomain)
    ThinSmallDomains();
  e_.OutFile2->Close();
  e_.OutFile3->Close();

  if (process.Terminated()) {
    for (auto* result : {&output_, &rejected_, &removed_})
      if (*result) (*result)->Target.Stopped();
    return std::string();
  }
  for (auto* result : {&output_, &rejected_, &removed_})
    if (*result) (*result)->Target.Commit();
  const bool dedup = e_.Clean.Sort && e_.DuplicateMode >= 1 && e_.DuplicateMode <= 3;
  if (dedup || e_.Recognition.AddressRules.NoDuplicateDomains)
    return FormatCount(e_.Recognition.DuplicatesCount) + " duplicates removed.";
  return std::string();
}

}  // namespace

void TMailListUtils::CleanMailLists(TMLThread* thread, IProcessOwner* owner) {
  const std::string title = Title(Clean.CleanMode);
  RunProcess(thread, owner, title, [&]() -> std::string {
    TCleanRun run(*this, title);
    return run.Execute();
  });
}

}  // namespace brenvik
