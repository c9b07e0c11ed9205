// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/BlockReader.h"
#include "engine/EngineOptions.h"
#include "engine/FileOps.h"
#include "engine/LineAssembler.h"
#include "engine/MLProcess.h"
#include "engine/MLThread.h"
#include "engine/OutFile.h"

namespace brenvik {

class ISyncInvoker;
class TKaruBridge;

// One entry of the input list: a file named by the user, or one found by expanding a
// directory of the list (only those may be skipped when they cannot be opened).
struct TInputFile {
  TFileName Name;
  bool FromDirectory = false;
};

// The engine's operations shared by every caller.
class IMailListUtils {
 public:
  virtual ~IMailListUtils() = default;
  // Takes the stored options and resets the per-action fields several actions share.
  virtual void ApplyOptions() = 0;
  virtual void AddActiveOutput(const TFileName& name) = 0;
  virtual bool IsActiveOutput(const TFileName& name) const = 0;
  virtual void ClearActiveOutputs() = 0;
  virtual TMLProcess& GetProcess() = 0;
};

// The engine: one object for the whole program run. Every action is one of its operations,
// taking (thread, owner); its parameters are the fields below, set by the page (on the
// user-interface thread) before the start. While an action runs its worker owns the object;
// other threads only call Terminate() and the ActiveOutputs operations.
class TMailListUtils : public IMailListUtils {
 public:
  static constexpr size_t kDefaultBlockSize = 655360;

  TMailListUtils();
  ~TMailListUtils() override;
  TMailListUtils(const TMailListUtils&) = delete;
  TMailListUtils& operator=(const TMailListUtils&) = delete;

  // --- IMailListUtils
  void ApplyOptions() override;
  void AddActiveOutput(const TFileName& name) override;
  bool IsActiveOutput(const TFileName& name) const override;
  void ClearActiveOutputs() override;
  TMLProcess& GetProcess() override { return *Process; }
  void Terminate() { Process->Terminate(true); }

  // The invoker that hands notifications to the user-interface thread.
  void SetInvoker(ISyncInvoker* invoker) { Process->SetInvoker(invoker); }

  // --- shared parameter and working fields
  std::unique_ptr<TMLProcess> Process;
  std::unique_ptr<TOutFile> OutFile, OutFile2, OutFile3;
  std::vector<char> OutBuffer;  // OutBlockSize bytes
  size_t OutLength = 0;
  uint64_t LinesDone = 0;
  std::vector<TInputFile> InputFiles;
  TFileName InputFile;
  TFileName OutputFile;  // empty: replace the input in place
  std::string CurrentFileName;
  std::string HeaderLine;
  bool MultiColumn = false;
  char Delimiter = ',';
  uint8_t DuplicateMode = 0;
  bool SortByDomain = false;
  int CountDuplicatesMode = 0;

  // Options (taken from the stored options by ApplyOptions).
  // The options the user stored (the Options dialog's values); not owned, must outlive the
  // engine. Null: ApplyOptions leaves the option fields as they are.
  const TEngineOptions* StoredOptions = nullptr;
  TFileName TempDir;
  size_t ReadBlockSize = kDefaultBlockSize;
  size_t OutBlockSize = kDefaultBlockSize;
  size_t MaxLineLength = 2048;
  uint64_t MaxLinesForSort = 200000;
  uint64_t MaxMemForSort = 8000000;
  bool SkipUsedFiles = false;
  bool RemoveBackupFiles = false;
  bool KeepHeaders = false;
  bool QuickSort = false;  // always off: the in-buffer sort mode is not built

  // Character work of the block reader (the address rules fill them).
  std::unique_ptr<unsigned char[]> TranslationTable;  // 256 entries
  std::unique_ptr<bool[]> SkipCharTable;              // 256 entries
  bool SkipCharsActive = false;

  // The network extension's bridge: the engine's IKaru, the extension object (created with the
  // engine when the library is loaded) and the engine's own extension settings records.
  std::unique_ptr<TKaruBridge> Karu;

  // --- shared operations
  // Work-file name in TempDir: prefix + thread id + "_" + counter.
  TFileName TempName(std::string_view prefix, uint64_t counter) const;
  // The block reader with the engine's settings; sets CurrentFileName.
  bool ProcessFileBlocks(const TBlockReadRequest& request, const TBlockHandler& handler);
  // The block reader with the shared line assembly (MaxLineLength); the header goes to
  // HeaderLine when the reader's header flag is on.
  bool ProcessFileLines(const TBlockReadRequest& request, const TLineHandler& onLine);
  // The same with the handler inlined (hot paths); `onLine` is bool(char* text, size_t length).
  template <class TOnLine>
  bool ProcessFileLinesWith(const TBlockReadRequest& request, TOnLine&& onLine) {
    PrepareLineReading(request);
    return brenvik::ProcessFileLinesWith(*Process, ReaderSettings(), request, assembler_, onLine, &HeaderLine);
  }
  // Appends a line and "\r\n" to OutBuffer, flushing it to OutFile first when it would overflow.
  void AppendOutLine(const char* text, size_t length);
  // Writes the first OutLength bytes of OutBuffer to OutFile.
  void FlushOutBuffer();
  TBlockReaderSettings ReaderSettings() const;

  // Runs the action skeleton around `body` (see TMLProcess::Run).
  void RunProcess(TMLThread* thread, IProcessOwner* owner, const std::string& name,
                  const std::function<std::string()>& body) {
    Process->Run(thread, owner, name, body);
  }

 private:
  void PrepareLineReading(const TBlockReadRequest& request);

  mutable std::mutex activeOutputsLock_;
  std::set<std::string> activeOutputs_;
  TLineAssembler assembler_;
};

}  // namespace brenvik
