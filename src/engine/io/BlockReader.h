// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/io/FileOps.h"
#include "engine/io/LineAssembler.h"
#include "engine/runtime/MLProcess.h"

namespace brenvik {

// Settings of the block reader taken from the engine.
struct TBlockReaderSettings {
  size_t ReadBlockSize = 655360;
  bool SkipUsedFiles = false;
  bool KeepHeaders = false;
  // 256-entry byte map applied with Translate (the OEM table of the address rules).
  const unsigned char* TranslationTable = nullptr;
  // 256 flags; bytes flagged are removed with FilterChars. Null when no filter is active.
  const bool* FilterTable = nullptr;
};

// One file to read.
struct TBlockReadRequest {
  TFileName FileName;
  bool AllowSkip = false;  // the file came from expanding a directory: skippable when unreadable
  bool Translate = false;
  bool FilterChars = false;
  bool NoProgress = false;
  bool KeepHeaderAware = false;
  std::string StageText;
};

// Per-file state a block handler may keep; the reader frees it when the file ends.
class TBlockContext {
 public:
  virtual ~TBlockContext() = default;
};

// One view of a file as handed to a block handler. `Data` holds `Length` bytes of 8-bit or
// UTF-8 text (UTF-16 already converted, marks removed, character work done) and may be
// changed in place. `ViewSize` is the number of file bytes the view covers.
struct TBlock {
  char* Data;
  size_t Length;
  uint64_t ViewSize;
  bool IsFirst;
  bool IsLast;
  bool HeaderFlag;
  std::unique_ptr<TBlockContext>& Context;
};

// Returns true to stop reading the file.
using TBlockHandler = std::function<bool(TBlock&)>;

// Reads `request.FileName` view by view (pread into one reusable buffer) and hands each view to
// `handler` (see TBlock). Logs "<Name>: <stage text>", begins a stage sized in bytes (unless
// NoProgress) and stops early when the process is terminated. Returns false when the file was
// skipped because it could not be opened (AllowSkip with SkipUsedFiles); any other failure to
// open or read raises EOSError.
bool ProcessFileBlocks(TMLProcess& process, const TBlockReaderSettings& settings,
                       const TBlockReadRequest& request, const TBlockHandler& handler);

// Line handler: (text, length) of one non-empty line without its line end. Return true to stop.
using TLineHandler = std::function<bool(char* text, size_t length)>;

// ProcessFileBlocks with the shared line assembly: hands every line of the file (empty and
// over-long lines excluded) to `onLine`, adds each view's size to the progress, and, when the
// reader's header flag is set and `header` is given, stores the file's first line in `*header`
// instead of handing it on.
bool ProcessFileLines(TMLProcess& process, const TBlockReaderSettings& settings,
                      const TBlockReadRequest& request, TLineAssembler& assembler, const TLineHandler& onLine,
                      std::string* header = nullptr);

// The same with the line handler inlined into the assembly loop (for handlers on hot paths).
// `onLine` is called as bool(char* text, size_t length).
template <class TOnLine>
bool ProcessFileLinesWith(TMLProcess& process, const TBlockReaderSettings& settings,
                          const TBlockReadRequest& request, TLineAssembler& assembler, TOnLine&& onLine,
                          std::string* header = nullptr) {
  assembler.Reset();
  bool stopped = false;
  auto handleLine = [&](char* text, size_t length) {
    if (!stopped) stopped = onLine(text, length);
  };
  return ProcessFileBlocks(process, settings, request, [&](TBlock& block) {
    if (block.IsFirst && block.HeaderFlag && header) assembler.CaptureHeader(header);
    assembler.Feed(block.Data, block.Length, handleLine);
    if (block.IsLast) assembler.Finish(handleLine);
    if (!request.NoProgress) process.AddProgress(block.ViewSize);
    return stopped;
  });
}

}  // namespace brenvik
