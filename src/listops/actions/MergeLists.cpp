// SPDX-License-Identifier: GPL-3.0-or-later
// The Merge E-Mail Lists action: new lists merged into a sorted master, the lines new to the
// master reported once, and rows of one address optionally joined.
#include <optional>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/io/FileSystem.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "listops/RowJoiner.h"

namespace brenvik {

namespace {

// Deletes the listed work files when the action ends, however it ends.
class TWorkFileCleanup {
 public:
  TWorkFileCleanup() = default;
  TWorkFileCleanup(const TWorkFileCleanup&) = delete;
  TWorkFileCleanup& operator=(const TWorkFileCleanup&) = delete;
  ~TWorkFileCleanup() { DeleteWorkFiles(files_); }
  void Add(const TFileName& name) { files_.push_back(name); }

 private:
  std::vector<TFileName> files_;
};

// A work file of this thread in `dir`: prefix + thread id + `ext`.
TFileName ThreadWorkName(const TFileName& dir, const char* prefix, const char* ext) {
  if (!ForceDirectories(dir)) RaiseOSError(errno ? errno : ENOENT, dir.string());
  return dir / (std::string(prefix) + std::to_string(CurrentThreadId()) + ext);
}

// The joining pass: rewrites the sorted master with the rows of each address joined. Returns
// false when stopped (the master is then unchanged).
bool JoinMasterRows(TMailListUtils& engine, const TFileName& master, const TFileName& joined) {
  DeleteWorkFiles({joined});
  TOutFile writer;
  writer.Open(joined);
  TRowJoiner joiner(writer);
  TBlockReadRequest request;
  request.FileName = master;
  request.StageText = "file: \"" + master.string() + "\"\r\nJoining rows...";
  engine.ProcessFileLinesWith(request, [&](char* text, size_t length) {
    joiner.AddRow(std::string_view(text, length));
    return engine.Process->Terminated();
  });
  if (engine.Process->Terminated()) return false;
  joiner.Finish();
  writer.Close();
  // The master keeps its name throughout; its old content stays as ".bk2" until the joined rows
  // are in place.
  ReplaceFile(joined, master, TBackupRule::Short, ChangeExt(master, ".bk2"));
  return true;
}

}  // namespace

void TMailListUtils::MergeLists(TMLThread* thread, IProcessOwner* owner) {
  TWorkFileCleanup cleanup;
  RunProcess(thread, owner, "Merge E-Mail Lists", [&]() -> std::string {
    std::vector<TFileName> newFiles;
    for (const auto& input : InputFiles) newFiles.push_back(input.Name);

    if (SortInputFiles) {
      for (const auto& name : newFiles) {
        SortFileBy(name, {}, RemoveBackupFiles, keyNone, CustomDelimiters);
        if (Process->Terminated()) return {};
      }
    }

    TFileName master = MasterFile;
    const bool temporaryMaster = master.empty();
    if (temporaryMaster) {
      // Not ".$$$": that is the short backup name the merge gives the master it replaces.
      master = ThreadWorkName(TempDir, "Temp_", ".lst");
      DeleteWorkFiles({master});
      cleanup.Add(master);
    }
    if (!FileExists(master)) TFileHandle(master, TFileHandle::TMode::Append).Close();

    // A master sorted just now needs no second backup; a temporary one needs none at all.
    bool shortBackup = RemoveBackupFiles || temporaryMaster;
    if (SortMasterFile) {
      SortFileBy(master, {}, RemoveBackupFiles || temporaryMaster);
      if (Process->Terminated()) return {};
      shortBackup = true;
    }

    std::optional<TOutputTarget> newLines;
    if (!OutputFile.empty()) newLines.emplace(TOutputTarget::WithBackup(OutputFile, RemoveBackupFiles));
    if (!MergeIntoMasterBy(master, newFiles, newLines ? newLines->WorkName() : TFileName(), shortBackup))
      return {};
    if (newLines) newLines->Commit();

    if (DuplicateMode == 3 && MultiColumn && !temporaryMaster && FileExists(master) &&
        !Process->Terminated()) {
      const TFileName joined = ThreadWorkName(TempDir, "TempJoin_", ".$$$");
      cleanup.Add(joined);
      JoinMasterRows(*this, master, joined);
    }
    return {};
  });
}

}  // namespace brenvik
