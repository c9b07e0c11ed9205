// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/WorkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "engine/io/FileSystem.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

namespace {

bool Exists(const TFileName& name) {
  struct stat info;
  // lstat is used so that a dangling symbolic link still counts as present.
  return ::lstat(name.c_str(), &info) == 0;
}

dev_t DeviceOf(const TFileName& name) {
  struct stat info;
  // stat follows links. The device number tells whether a rename can move the file or a copy is
  // needed.
  if (::stat(name.c_str(), &info) != 0) RaiseOSError(errno, name.string());
  return info.st_dev;
}

TFileName DirectoryOf(const TFileName& name) {
  const auto dir = name.parent_path();
  // A bare file name lives in the current directory, which is what gets synced and compared.
  return dir.empty() ? TFileName(".") : dir;
}

void UnlinkIfPresent(const TFileName& name) {
  // A name that is already gone is not an error.
  if (FileSystem().Unlink(name.c_str()) != 0 && errno != ENOENT) RaiseOSError(errno, name.string());
}

void SyncFile(const TFileName& name) {
  // A read-only handle is enough to sync the file's data.
  TFileHandle file(name, TFileHandle::TMode::Read);
  file.Sync();
}

// Syncs the directory `dir`, or with `wholeFileSystem` every file of its file system.
void SyncThrough(const TFileName& dir, bool wholeFileSystem) {
  const int fd = FileSystem().Open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) RaiseOSError(errno, dir.string());
  const int result = wholeFileSystem ? ::syncfs(fd) : FileSystem().Fsync(fd);
  // errno is captured before Close, which could overwrite it.
  const int error = errno;
  FileSystem().Close(fd);
  // Some file systems cannot sync a directory; that is not an error.
  if (result != 0 && (wholeFileSystem || (error != EINVAL && error != EROFS)))
    RaiseOSError(error, dir.string());
}

// Preserves the current target content under `backup` without ever removing the target name.
// The new backup is made under a work name and renamed over the previous one, so that a failure
// leaves the previous backup as it was (it may be the only copy of an earlier content).
void PreserveTarget(const TFileName& target, const TFileName& backup) {
  const TFileName staged = WorkNameFor(backup);
  // A leftover staged file from an earlier run would make link() fail with EEXIST.
  UnlinkIfPresent(staged);
  // A hard link keeps the content without copying and never touches the target name. File systems
  // without links fall back to a copy, and other errors raise.
  if (FileSystem().Link(target.c_str(), staged.c_str()) != 0) {
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EXDEV && error != EMLINK && error != ENOSYS)
      RaiseOSError(error, backup.string());
    CopyFileContents(target, staged);
  }
  // The rename replaces the previous backup in one step. On failure the staged file is removed and
  // the previous backup is left as it was.
  if (FileSystem().Rename(staged.c_str(), backup.c_str()) != 0) {
    const int error = errno;
    FileSystem().Unlink(staged.c_str());
    RaiseOSError(error, backup.string());
  }
}

}  // namespace

void SyncDirectory(const TFileName& dir) {
  SyncThrough(dir, false);
}

void SyncFileSystemOf(const TFileName& dir) {
  SyncThrough(dir, true);
}

void CopyFileContents(const TFileName& from, const TFileName& to) {
  constexpr size_t kCopyBlock = 1 << 20;
  TFileHandle source(from, TFileHandle::TMode::Read);
  TFileHandle dest(to, TFileHandle::TMode::CreateTruncate);
  try {
    const auto buffer = std::make_unique<char[]>(kCopyBlock);
    uint64_t offset = 0;
    for (;;) {
      // The loop reads until ReadAt returns 0, and the offset advances by what was read, so short
      // reads are handled.
      const size_t n = source.ReadAt(buffer.get(), kCopyBlock, offset);
      if (n == 0) break;
      dest.WriteAll(buffer.get(), n);
      offset += n;
    }
    // The copy is synced before it is closed, so a rename that follows publishes durable content.
    dest.Sync();
    dest.Close();
  } catch (...) {
    // The handle is replaced, which closes it, before the partial copy is unlinked; the original
    // error is then rethrown.
    dest = TFileHandle();
    FileSystem().Unlink(to.c_str());
    throw;
  }
}

void ReplaceFile(const TFileName& result, const TFileName& target, TBackupRule rule,
                 const TFileName& backupName, bool sync) {
  // Committing a file onto itself does nothing, no backup included.
  if (SameFile(result, target)) return;
  const TFileName targetDir = DirectoryOf(target);

  // A rename cannot cross file systems: stage a synced copy beside the target first.
  TFileName staged = result;
  // The target's directory is compared because the target itself may not exist yet.
  const bool crossDevice = DeviceOf(result) != DeviceOf(targetDir);
  if (crossDevice) {
    // The copy is named after the target and synced by CopyFileContents, so no separate SyncFile
    // is needed.
    staged = WorkNameFor(target);
    CopyFileContents(result, staged);
  } else if (sync) {
    SyncFile(result);
  }

  // This is checked before any backup is made; a target that did not exist gets no backup and none
  // to delete.
  const bool hadTarget = Exists(target);
  try {
    if (hadTarget && rule != TBackupRule::None) PreserveTarget(target, backupName);
    if (FileSystem().Rename(staged.c_str(), target.c_str()) != 0) RaiseOSError(errno, target.string());
    if (sync) SyncDirectory(targetDir);
    // A short backup is deleted only after the rename and directory sync have succeeded.
    if (hadTarget && rule == TBackupRule::Short) UnlinkIfPresent(backupName);
  } catch (...) {
    // Only a staged copy is removed; a same-device `result` is the caller's file and stays.
    if (crossDevice) FileSystem().Unlink(staged.c_str());
    // The target holds a whole content either way (the old one, or the new one when only the
    // directory sync failed): a short backup would only be a stray work file.
    if (hadTarget && rule == TBackupRule::Short) FileSystem().Unlink(backupName.c_str());
    throw;
  }
  // The original of a cross-device result is removed only after success, so a failure leaves it
  // available for a retry.
  if (crossDevice) FileSystem().Unlink(result.c_str());
}

TFileName TempName(const TFileName& dir, std::string_view prefix, uint64_t threadId, uint64_t counter) {
  // errno is used when ForceDirectories set it, else ENOENT.
  if (!ForceDirectories(dir)) RaiseOSError(errno ? errno : ENOENT, dir.string());
  std::string name(prefix);
  name += std::to_string(threadId);
  name += '_';
  name += std::to_string(counter);
  return dir / name;
}

void CommitResult(const TFileName& result, const TFileName& target, bool shortBackup) {
  // Short uses ".$$$" and Keep uses ".bak"; `sync` keeps its default of true.
  ReplaceFile(result, target, shortBackup ? TBackupRule::Short : TBackupRule::Keep,
              ChangeExt(target, shortBackup ? ".$$$" : ".bak"));
}

void DeleteWorkFiles(const std::vector<TFileName>& files) noexcept {
  for (const auto& file : files)
    if (!file.empty()) FileSystem().Unlink(file.c_str());
}

TFileName WorkNameFor(const TFileName& target) {
  TFileName work = target;
  // The suffix is appended to the whole name, not swapped for the extension: "out.txt" on thread
  // 12 becomes "out.txt.12.part", so threads writing one target use different work files.
  work += "." + std::to_string(CurrentThreadId()) + ".part";
  return work;
}

TOutputTarget TOutputTarget::WithBackup(const TFileName& target, bool removeBackup) {
  // With `removeBackup` the rule is None and the old content is dropped, though a backup name is
  // still formed.
  return TOutputTarget(target, removeBackup ? TBackupRule::None : TBackupRule::Keep,
                       ChangeExt(target, ".bak"), true);
}

TOutputTarget TOutputTarget::InPlace(const TFileName& file) {
  // keepPartial false makes Stopped discard the work file rather than promote it.
  return TOutputTarget(file, TBackupRule::None, {}, false);
}

TOutputTarget::TOutputTarget(const TFileName& target, TBackupRule rule, TFileName backup, bool keepPartial)
    : target_(target),
      work_(WorkNameFor(target)),
      backup_(std::move(backup)),
      rule_(rule),
      keepPartial_(keepPartial),
      hadTarget_(Exists(target)) {
  // Directories are made and any stale work file removed up front, so the writer can create
  // WorkName() directly. hadTarget_ was recorded before any writing.
  const auto dir = target.parent_path();
  if (!dir.empty() && !ForceDirectories(dir)) RaiseOSError(errno ? errno : ENOENT, dir.string());
  UnlinkIfPresent(work_);
}

TOutputTarget::~TOutputTarget() {
  Abandon();
}

TOutputTarget::TOutputTarget(TOutputTarget&& other) noexcept
    : target_(std::move(other.target_)),
      work_(std::move(other.work_)),
      backup_(std::move(other.backup_)),
      rule_(other.rule_),
      keepPartial_(other.keepPartial_),
      hadTarget_(other.hadTarget_),
      pending_(std::exchange(other.pending_, false)) {}

TOutputTarget& TOutputTarget::operator=(TOutputTarget&& other) noexcept {
  if (this != &other) {
    // Any work file this object still has pending is deleted before its name is overwritten.
    Abandon();
    target_ = std::move(other.target_);
    work_ = std::move(other.work_);
    backup_ = std::move(other.backup_);
    rule_ = other.rule_;
    keepPartial_ = other.keepPartial_;
    hadTarget_ = other.hadTarget_;
    // std::exchange leaves the source not pending, so its destructor will not delete the work file
    // it handed over.
    pending_ = std::exchange(other.pending_, false);
  }
  return *this;
}

void TOutputTarget::Commit() {
  if (!pending_) return;
  ReplaceFile(work_, target_, rule_, backup_);
  // pending_ is cleared only after success; if ReplaceFile throws, the destructor still deletes
  // the work file.
  pending_ = false;
}

void TOutputTarget::Stopped() {
  if (!pending_) return;
  // Partial output is promoted only when there was no previous target. Exists covers a work file
  // that was never created.
  if (!hadTarget_ && keepPartial_ && Exists(work_)) {
    ReplaceFile(work_, target_, TBackupRule::None);
    pending_ = false;
  } else {
    Abandon();
  }
}

void TOutputTarget::Abandon() noexcept {
  // After a move, work_ may be empty; the unlink result is ignored because this runs from the
  // destructor.
  if (!pending_ || work_.empty()) return;
  pending_ = false;
  FileSystem().Unlink(work_.c_str());
}

}  // namespace brenvik
