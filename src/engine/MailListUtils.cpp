// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MailListUtils.h"

#include <algorithm>
#include <cstring>

#include "cleaning/OemToAnsi.h"
#include "engine/io/WorkFiles.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"

namespace brenvik {

namespace {
// Active outputs are compared as the upper-cased name (the viewer's rule); on Linux names are
// case-sensitive, so the comparison is exact.
std::string ActiveOutputKey(const TFileName& name) {
  // Normalizing folds spellings such as "out/./a.txt" and "out/a.txt" into one key, so a name
  // added in one spelling is found when asked for in the other.
  return name.lexically_normal().string();
}
}  // namespace

TMailListUtils::TMailListUtils()
    : Process(std::make_unique<TMLProcess>()),
      OutFile(std::make_unique<TOutFile>()),
      OutFile2(std::make_unique<TOutFile>()),
      OutFile3(std::make_unique<TOutFile>()),
      TempDir(ProgramDir() / "TEMP"),
      TranslationTable(std::make_unique<unsigned char[]>(256)),
      SkipCharTable(std::make_unique<bool[]>(256)) {
  // The reader starts with OEM-to-ANSI translation, while SkipCharTable starts all false and is
  // only consulted once SkipCharsActive is set.
  std::copy_n(OemToAnsiTable().data(), 256, TranslationTable.get());  // "Convert OEM to ANSI"
  std::fill_n(SkipCharTable.get(), 256, false);
  // Sized with the default block size; ApplyOptions resizes it when the options give another
  // OutBlockSize.
  OutBuffer.resize(OutBlockSize);
  // Created last, in the body, so the bridge is handed an engine whose members are already built.
  Karu = std::make_unique<TKaruBridge>(*this, ExtensionHost());
}

// The extension object goes first: it may still hold the engine's IKaru.
TMailListUtils::~TMailListUtils() {
  Karu.reset();
}

void TMailListUtils::ApplyOptions() {
  // Without stored options the option fields keep their current values; the per-action fields
  // below are reset either way.
  if (StoredOptions) {
    const TEngineOptions& options = *StoredOptions;
    TempDir = ResolveTempDir(options.TempDirectory);
    ReadBlockSize = options.ReadBlockBytes();
    OutBlockSize = options.OutBlockBytes();
    MaxLineLength = static_cast<size_t>(options.MaxLineLength);
    QuickSort = options.QuickSort;
    MaxLinesForSort = static_cast<uint64_t>(options.MaxLinesForSort);
    MaxMemForSort = static_cast<uint64_t>(options.MaxMemForSort);
    SkipUsedFiles = options.SkipUsedFiles;
    RemoveBackupFiles = options.RemoveBackupFiles;
    KeepHeaders = options.KeepHeaders;
    Clean.ExtractFromArchives = options.ExtractFromArchives;
    Clean.ArchiveMasks = options.ArchiveMasks;
    Clean.ExtractFromXLSX = options.ExtractFromXLSX;
    Clean.ExtractFromXLS = options.ExtractFromXLS;
  }
  HeaderLine.clear();
  DuplicateMode = 0;
  SortByDomain = false;
  MultiColumn = false;
  CountDuplicatesMode = 0;
  LowerCaseBeforeHashing = false;
  Delimiter = ',';
  // The buffer is reallocated only when the block size changed, but OutLength is zeroed in any
  // case, so bytes appended and not flushed before this call are dropped.
  if (OutBuffer.size() != OutBlockSize) OutBuffer.assign(OutBlockSize, 0);
  OutLength = 0;
}

void TMailListUtils::AddActiveOutput(const TFileName& name) {
  if (name.empty()) return;
  // Other threads use the active-output operations while a worker runs, so each access goes
  // through the lock.
  std::lock_guard guard(activeOutputsLock_);
  activeOutputs_.insert(ActiveOutputKey(name));
}

bool TMailListUtils::IsActiveOutput(const TFileName& name) const {
  std::lock_guard guard(activeOutputsLock_);
  // An empty name is never inserted, so it is never reported active.
  return activeOutputs_.count(ActiveOutputKey(name)) != 0;
}

void TMailListUtils::ClearActiveOutputs() {
  std::lock_guard guard(activeOutputsLock_);
  activeOutputs_.clear();
}

TFileName TMailListUtils::TempName(std::string_view prefix, uint64_t counter) const {
  // The current thread's id keeps names from different threads apart for the same prefix and
  // counter.
  return brenvik::TempName(TempDir, prefix, CurrentThreadId(), counter);
}

TBlockReaderSettings TMailListUtils::ReaderSettings() const {
  TBlockReaderSettings settings;
  settings.ReadBlockSize = ReadBlockSize;
  settings.SkipUsedFiles = SkipUsedFiles;
  settings.KeepHeaders = KeepHeaders;
  settings.TranslationTable = TranslationTable.get();
  // A null filter makes the reader skip no bytes, whatever SkipCharTable holds.
  settings.FilterTable = SkipCharsActive ? SkipCharTable.get() : nullptr;
  return settings;
}

bool TMailListUtils::ProcessFileBlocks(const TBlockReadRequest& request, const TBlockHandler& handler) {
  // Only the last path part is kept, e.g. "/data/list.txt" gives "list.txt".
  CurrentFileName = request.FileName.filename().string();
  return brenvik::ProcessFileBlocks(*Process, ReaderSettings(), request, handler);
}

void TMailListUtils::PrepareLineReading(const TBlockReadRequest& request) {
  CurrentFileName = request.FileName.filename().string();
  // The assembler is told only when the limit changed, e.g. after ApplyOptions took a new
  // MaxLineLength.
  if (assembler_.MaxLineLength() != MaxLineLength) assembler_.SetMaxLineLength(MaxLineLength);
}

bool TMailListUtils::ProcessFileLines(const TBlockReadRequest& request, const TLineHandler& onLine) {
  PrepareLineReading(request);
  return brenvik::ProcessFileLines(*Process, ReaderSettings(), request, assembler_, onLine, &HeaderLine);
}

void TMailListUtils::AppendOutLine(const char* text, size_t length) {
  // Each line needs length + 2 bytes for "\r\n". Example: a 10-byte buffer holding 6 bytes and a
  // 3-byte line give 11 > 10, so the 6 bytes are flushed, the line goes in at offset 0 and
  // OutLength becomes 5.
  if (OutLength + length + 2 > OutBuffer.size()) {
    FlushOutBuffer();
    // A line that cannot fit even in an empty buffer goes straight to OutFile, after the flush, so
    // the order of lines is kept.
    if (length + 2 > OutBuffer.size()) {
      OutFile->WriteLine(text, length);
      return;
    }
  }
  std::memcpy(OutBuffer.data() + OutLength, text, length);
  OutBuffer[OutLength + length] = '\r';
  OutBuffer[OutLength + length + 1] = '\n';
  OutLength += length + 2;
}

void TMailListUtils::FlushOutBuffer() {
  if (OutLength == 0) return;
  const size_t n = OutLength;
  // Zeroed before the write, so a write that throws does not leave the same bytes to be written
  // again.
  OutLength = 0;
  OutFile->WriteBlock(OutBuffer.data(), n);
}

}  // namespace brenvik
