// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

// What becomes of a target's previous content when a result replaces it.
enum class TBackupRule {
  None,   // the previous content is dropped
  Keep,   // the previous content stays under the backup name
  Short,  // the previous content is kept under the backup name until the result is in place
};

// The replace primitive: puts the file `result` in place of `target` with one atomic rename.
// - A result on another file system is first copied beside the target and synced.
// - The previous target content is preserved under `backupName` by a hard link (a copy where
//   links are not supported) before the rename, so the target name never goes missing.
// - Result and directory are synced (unless `sync` is false: many small files of one run that
//   its input can make again); every failure raises EOSError, and the target then still holds
//   its previous content.
// REQUIRES: `result` exists; `backupName` is set unless `rule` is None.
void ReplaceFile(const TFileName& result, const TFileName& target, TBackupRule rule,
                 const TFileName& backupName = {}, bool sync = true);

// Makes renames in `dir` durable. Some file systems cannot sync a directory; that is not an
// error. Raises EOSError.
void SyncDirectory(const TFileName& dir);
// Writes out every file of the file system that holds `dir`: one call before many small files
// are put in place unsynced (ReplaceFile with `sync` false). Raises EOSError.
void SyncFileSystemOf(const TFileName& dir);

// Copies a file's bytes through the file-system seam and syncs the copy.
void CopyFileContents(const TFileName& from, const TFileName& to);

// Work-file name: `dir`/`prefix``threadId`_`counter` (for example Temp4711_0), after creating
// `dir`. Raises EOSError when the directory cannot be created.
TFileName TempName(const TFileName& dir, std::string_view prefix, uint64_t threadId, uint64_t counter);

// Protocol B: puts a sorted or merged work file in place of `target` (nothing when it already is
// the target). The previous target goes to ".bak", or with `shortBackup` to ".$$$" that is
// deleted once the result is in place.
void CommitResult(const TFileName& result, const TFileName& target, bool shortBackup);

// Deletes every listed file that exists; failures are ignored.
void DeleteWorkFiles(const std::vector<TFileName>& files) noexcept;

// One output file of an action (protocols A and C). The action writes into WorkName(), a work
// file beside the target on the same file system; the target keeps its previous content until
// the output is committed, so neither a stop, an error nor a crash loses it.
//   Commit():  the work file replaces the target; the old content stays as ".bak" unless the
//              backup rule drops it.
//   Stopped(): a target that existed before stays unchanged; a new target keeps the partial
//              output (protocol A's stop rule), unless `keepPartial` is false (protocol C).
//   Abandon(): the work file is deleted (error path; also done by the destructor).
class TOutputTarget {
 public:
  // Protocol A: `removeBackup` is the RemoveBackupFiles option.
  static TOutputTarget WithBackup(const TFileName& target, bool removeBackup);
  // Protocol C on the same file: the input is rewritten in place, no backup kept.
  static TOutputTarget InPlace(const TFileName& file);

  TOutputTarget(TOutputTarget&& other) noexcept;
  TOutputTarget& operator=(TOutputTarget&& other) noexcept;
  TOutputTarget(const TOutputTarget&) = delete;
  TOutputTarget& operator=(const TOutputTarget&) = delete;
  ~TOutputTarget();

  const TFileName& Target() const noexcept { return target_; }
  const TFileName& WorkName() const noexcept { return work_; }
  const TFileName& BackupName() const noexcept { return backup_; }
  bool HadTarget() const noexcept { return hadTarget_; }
  bool Pending() const noexcept { return pending_; }

  void Commit();
  void Stopped();
  void Abandon() noexcept;

 private:
  TOutputTarget(const TFileName& target, TBackupRule rule, TFileName backup, bool keepPartial);

  TFileName target_;
  TFileName work_;
  TFileName backup_;
  TBackupRule rule_ = TBackupRule::None;
  bool keepPartial_ = true;
  bool hadTarget_ = false;
  bool pending_ = true;
};

// Name of the work file that stands in for `target` while an output is produced.
TFileName WorkNameFor(const TFileName& target);

}  // namespace brenvik
