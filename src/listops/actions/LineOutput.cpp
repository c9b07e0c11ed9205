// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/actions/LineOutput.h"

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

// Sizes the shared out buffer to OutBlockSize when it differs, and zeroes OutLength so bytes left
// by an earlier action are not flushed into this output's first file.
TLineOutput::TLineOutput(TMailListUtils& engine) : engine_(engine) {
  if (engine_.OutBuffer.size() != engine_.OutBlockSize) engine_.OutBuffer.assign(engine_.OutBlockSize, 0);
  engine_.OutLength = 0;
}

TLineOutput::~TLineOutput() {
  // After Commit the target list is empty, so this only resets the buffer and closes; without a
  // Commit, a stop or an exception drops every pending work file.
  Discard();
}

void TLineOutput::Open(const TFileName& name) {
  if (name.empty()) throw EBrenvikError("No output file name was given.");
  // Flushes and closes the previous file first; its target stays in targets_ and is put in place
  // only by Commit, so opening the next file loses none of its lines.
  CloseCurrent();
  targets_.push_back(TOutputTarget::WithBackup(name, engine_.RemoveBackupFiles));
  engine_.AddActiveOutput(name);
  engine_.OutFile->Open(targets_.back().WorkName());
  linesInFile_ = 0;
}

void TLineOutput::Write(const char* text, size_t length) {
  engine_.AppendOutLine(text, length);
  ++linesInFile_;
}

void TLineOutput::CloseCurrent() {
  if (!engine_.OutFile->IsOpen()) return;
  // Buffered lines reach the work file before it is closed; without this flush the tail of the
  // file would be lost.
  engine_.FlushOutBuffer();
  engine_.OutFile->Close();
}

void TLineOutput::Commit() {
  // Closing first writes the last file's buffered tail before any work file is put in place.
  CloseCurrent();
  for (TOutputTarget& target : targets_) {
    target.Commit();
    // The replaced file's backup is dropped with the option, and so is an older one.
    const TFileName backup = ChangeExt(target.Target(), ".bak");
    if (engine_.RemoveBackupFiles && target.HadTarget() && FileExists(backup)) DeleteFile(backup);
  }
  targets_.clear();
}

void TLineOutput::Discard() noexcept {
  // Buffered lines are dropped rather than written, since the work files are abandoned anyway.
  engine_.OutLength = 0;
  try {
    engine_.OutFile->Close();
  } catch (...) {
    // The work file is dropped anyway; a failed final write changes nothing.
  }
  for (TOutputTarget& target : targets_) target.Abandon();
  targets_.clear();
}

// For "a.txt" and "Counting..." the result is: file "a.txt", CR LF, then Counting....
std::string FileStageText(const TFileName& file, const std::string& what) {
  return "file \"" + file.string() + "\"\r\n" + what;
}

uint64_t CountListLines(TMailListUtils& engine, const TFileName& file) {
  uint64_t lines = 0;
  TBlockReadRequest request;
  request.FileName = file;
  request.StageText = FileStageText(file, "Counting...");
  engine.ProcessFileLinesWith(request, [&](char*, size_t) {
    ++lines;
    // Returning false keeps reading, so the count ignores a stop; callers check Terminated after
    // it.
    return false;
  });
  return lines;
}

}  // namespace brenvik
