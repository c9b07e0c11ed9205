// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/actions/ItemExtraction.h"

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

TItemExtractionRun::TItemExtractionRun(TMailListUtils& engine) : e_(engine) {}

TItemExtractionRun::~TItemExtractionRun() {
  CloseWriter();
}

// Resetting the writer makes a second call do nothing, so Finish and then the destructor close it
// only once.
void TItemExtractionRun::CloseWriter() noexcept {
  if (!e_.OutFile) return;
  try {
    e_.OutFile->Close();
  } catch (...) {
    // Closing after an error: the work file is abandoned anyway.
  }
  e_.OutFile.reset();
}

void TItemExtractionRun::OpenOutput() {
  if (e_.OutputFile.empty()) throw EBrenvikError("No output file.");
  output_.emplace(TOutputTarget::WithBackup(e_.OutputFile, e_.RemoveBackupFiles));
  e_.AddActiveOutput(e_.OutputFile);
  e_.OutFile = std::make_unique<TOutFile>();
  e_.OutFile->Open(output_->WorkName());
  // The buffer is reallocated only when the block size changed. OutLength is reset so nothing from
  // an earlier run is written.
  if (e_.OutBuffer.size() != e_.OutBlockSize) e_.OutBuffer.assign(e_.OutBlockSize, 0);
  e_.OutLength = 0;
}

void TItemExtractionRun::WriteItem(const char* text, size_t length) {
  e_.AppendOutLine(text, length);
}

void TItemExtractionRun::ReadInput(TCarryOverScanner& scanner, size_t index) {
  const TInputFile& input = e_.InputFiles[index];
  TBlockReadRequest request;
  request.FileName = input.Name;
  request.AllowSkip = input.FromDirectory;
  request.StageText = "file " + std::to_string(index + 1) + "/" + std::to_string(e_.InputFiles.size()) +
                      " \"" + input.Name.string() + "\"\r\nExtracting...";
  // The scanner is reset for each file, so text carried over from the end of one file never joins
  // the next.
  scanner.Reset();
  e_.ProcessFileBlocks(request, [&](TBlock& block) {
    scanner.ScanBlock(block.Data, block.Length, block.IsLast);
    // Progress advances by each block's view size. Returning false keeps the reading going.
    e_.Process->AddProgress(block.ViewSize);
    return false;
  });
}

void TItemExtractionRun::SortOutput() {
  // The output has no header line and is sorted by the whole line.
  const bool keepHeaders = e_.KeepHeaders;
  e_.KeepHeaders = false;
  // These are cleared so the sort compares whole lines with no domain or column key.
  e_.SortByDomain = false;
  e_.MultiColumn = false;
  try {
    e_.SortFileBy(output_->WorkName(), {}, true);
  } catch (...) {
    // KeepHeaders is restored on both the error path and the normal path.
    e_.KeepHeaders = keepHeaders;
    throw;
  }
  e_.KeepHeaders = keepHeaders;
  // Duplicates are counted only when the sort ran to its end.
  if (!e_.Process->Terminated()) e_.Recognition.DuplicatesCount += e_.Sorter->Duplicates;
}

// Returns true only when every input was read and the optional sort finished. A stop returns false
// before the output is flushed.
bool TItemExtractionRun::Extract(TCarryOverScanner& scanner) {
  e_.Recognition.DuplicatesCount = 0;
  OpenOutput();
  TMLProcess& process = *e_.Process;
  for (size_t i = 0; i < e_.InputFiles.size() && !process.Terminated(); ++i) ReadInput(scanner, i);
  if (process.Terminated()) return false;
  // The buffer is flushed before closing, and the file is closed before sorting, because the sort
  // reads the work file.
  e_.FlushOutBuffer();
  e_.OutFile->Close();
  if (e_.Extract.Sort) SortOutput();
  return !process.Terminated();
}

// The writer is closed first, so the result can be put in place or abandoned. The duplicate
// message appears only for DuplicateMode 1 with sorting on.
std::string TItemExtractionRun::Finish() {
  CloseWriter();
  if (e_.Process->Terminated()) {
    output_->Stopped();
    return std::string();
  }
  output_->Commit();
  if (e_.Extract.Sort && e_.DuplicateMode == 1)
    return FormatCount(e_.Recognition.DuplicatesCount) + " duplicates removed.";
  return std::string();
}

}  // namespace brenvik
