// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/io/WorkFiles.h"

namespace brenvik {

class TMailListUtils;

// The output files of the line-producing actions (Make Sample, Seed Addresses, Build E-Mail
// List), written through the engine's out buffer and OutFile into work files beside them.
// Commit() puts every file in place (a previous file goes to ".bak", which RemoveBackupFiles
// deletes); a stop or an error discards the work files, so every previous file stays as it was.
class TLineOutput {
 public:
  explicit TLineOutput(TMailListUtils& engine);
  ~TLineOutput();
  TLineOutput(const TLineOutput&) = delete;
  TLineOutput& operator=(const TLineOutput&) = delete;

  // Ends writing the current file (it stays pending) and starts `name`.
  void Open(const TFileName& name);
  void Write(const char* text, size_t length);
  // Lines written to the current file.
  uint64_t LinesInFile() const noexcept { return linesInFile_; }
  // Puts every file in place. REQUIRES: a file was opened.
  void Commit();
  // Drops the work files: the previous files stay.
  void Discard() noexcept;

 private:
  void CloseCurrent();

  TMailListUtils& engine_;
  std::vector<TOutputTarget> targets_;
  uint64_t linesInFile_ = 0;
};

// The number of lines of `file` as the shared line splitter sees them (empty and over-long lines
// not counted); the stage text is the file name in double quotes, CR LF and "Counting...".
uint64_t CountListLines(TMailListUtils& engine, const TFileName& file);

// "file \"<name>\"\r\n<what>": the stage text of one pass over a file.
std::string FileStageText(const TFileName& file, const std::string& what);

}  // namespace brenvik
