// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/GroupFiles.h"

#include <cerrno>
#include <set>
#include <utility>

#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

TFileName GroupPartName(const TFileName& path, uint32_t part) {
  TFileName name = path;
  const TFileName ext = path.extension();
  name.replace_extension();
  name += "." + std::to_string(part);
  name += ext;
  return name;
}

TGroupFiles::TGroupFiles(uint64_t maxLinesPerFile, size_t maxOpen, TOnCreate onCreate)
    : maxLines_(maxLinesPerFile), maxOpen_(maxOpen < 1 ? 1 : maxOpen), onCreate_(std::move(onCreate)) {}

TGroupFiles::~TGroupFiles() {
  Abandon();
}

uint32_t TGroupFiles::Group(const std::string& path) {
  const auto found = index_.find(path);
  if (found != index_.end()) return found->second;
  const auto index = static_cast<uint32_t>(groups_.size());
  const auto inserted = index_.emplace(path, index).first;
  groups_.emplace_back();
  groups_.back().Path = &inserted->first;
  return index;
}

void TGroupFiles::Append(uint32_t index, const char* text, size_t length) {
  TGroup& group = groups_[index];
  if (maxLines_ != 0 && group.Lines == maxLines_) NextPart(group);
  group.Pending.append(text, length);
  group.Pending.append("\r\n", 2);
  ++group.Lines;
  pending_ += length + 2;
  if (group.Pending.size() >= kGroupFlushBytes) Flush(group);
  if (pending_ >= kPendingBudget) FlushAll();
}

TFileName TGroupFiles::CurrentName(const TGroup& group) const {
  return WorkNameFor(group.Part == 0 ? TFileName(*group.Path) : GroupPartName(*group.Path, group.Part));
}

void TGroupFiles::Flush(TGroup& group) {
  if (group.Pending.empty()) return;
  TSlot& slot = Open(static_cast<uint32_t>(&group - groups_.data()));
  slot.File.WriteAll(group.Pending.data(), group.Pending.size());
  pending_ -= group.Pending.size();
  group.Pending.clear();
}

void TGroupFiles::FlushAll() {
  for (TGroup& group : groups_) {
    Flush(group);
    // Most groups of a long list are small: give their buffers back instead of keeping one
    // buffer's worth of memory per group.
    std::string().swap(group.Pending);
  }
}

void TGroupFiles::NextPart(TGroup& group) {
  Flush(group);
  CloseSlot(group);
  if (group.Part == 0) {
    const TFileName single(*group.Path);
    const TFileName first = GroupPartName(single, 1);
    if (!MoveFile(WorkNameFor(single), WorkNameFor(first))) RaiseOSError(errno ? errno : EIO, first.string());
    // The single file never reaches its name: it is the first part now.
    created_[group.Entry] = first;
    displaced_.push_back(single);
    if (onCreate_) onCreate_(first);
    group.Part = 2;
  } else {
    ++group.Part;
  }
  group.Lines = 0;
  group.Started = false;
}

TGroupFiles::TSlot& TGroupFiles::Open(uint32_t index) {
  TGroup& group = groups_[index];
  if (group.Slot >= 0) {
    if (head_ != group.Slot) {
      Unlink(group.Slot);
      LinkFront(group.Slot);
    }
    return slots_[group.Slot];
  }
  if (open_ >= maxOpen_) Evict();
  const TFileName name = CurrentName(group);
  const bool append = group.Started;
  if (!append) {
    group.Entry = created_.size();
    Create(group.Part == 0 ? TFileName(*group.Path) : GroupPartName(*group.Path, group.Part));
  }
  TFileHandle file;
  OpenFile(file, name, append);
  if (append) ++reopens_;
  group.Started = true;

  int32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<int32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].File = std::move(file);
  slots_[slot].Group = index;
  group.Slot = slot;
  LinkFront(slot);
  ++open_;
  if (open_ > peakOpen_) peakOpen_ = open_;
  return slots_[slot];
}

void TGroupFiles::OpenFile(TFileHandle& file, const TFileName& name, bool append) {
  const auto mode = append ? TFileHandle::TMode::Append : TFileHandle::TMode::CreateTruncate;
  // Other parts of the program may hold files too: when the system refuses one more, give up
  // the least recently used group file and try again while any is open.
  while (!file.TryOpen(name, mode)) {
    const int error = errno;
    if ((error != EMFILE && error != ENFILE) || open_ == 0) RaiseOSError(error, name.string());
    Evict();
  }
}

void TGroupFiles::Create(const TFileName& name) {
  created_.push_back(name);
  if (onCreate_) onCreate_(name);
}

void TGroupFiles::CloseSlot(TGroup& group) {
  if (group.Slot < 0) return;
  const int32_t slot = group.Slot;
  Unlink(slot);
  group.Slot = -1;
  freeSlots_.push_back(slot);
  --open_;
  slots_[slot].File.Close();
}

void TGroupFiles::Evict() {
  if (tail_ < 0) return;
  CloseSlot(groups_[slots_[tail_].Group]);
}

void TGroupFiles::Unlink(int32_t slot) noexcept {
  TSlot& s = slots_[slot];
  if (s.Prev >= 0)
    slots_[s.Prev].Next = s.Next;
  else
    head_ = s.Next;
  if (s.Next >= 0)
    slots_[s.Next].Prev = s.Prev;
  else
    tail_ = s.Prev;
  s.Prev = s.Next = -1;
}

void TGroupFiles::LinkFront(int32_t slot) noexcept {
  TSlot& s = slots_[slot];
  s.Prev = -1;
  s.Next = head_;
  if (head_ >= 0) slots_[head_].Prev = slot;
  head_ = slot;
  if (tail_ < 0) tail_ = slot;
}

void TGroupFiles::Close() {
  // A group still wholly in memory is put in order before its only write, which spares reading
  // and writing its file again afterwards.
  if (finalOrder_) {
    for (uint32_t index = 0; index < groups_.size(); ++index) {
      TGroup& group = groups_[index];
      if (group.Started || group.Part != 0 || group.Pending.empty()) continue;
      const size_t before = group.Pending.size();
      group.Ordered = finalOrder_(index, group.Pending);
      pending_ = pending_ - before + group.Pending.size();
    }
  }
  FlushAll();
  for (TGroup& group : groups_) CloseSlot(group);
}

std::vector<TFileName> TGroupFiles::FilesOf(uint32_t index) const {
  const TGroup& group = groups_[index];
  std::vector<TFileName> files;
  if (group.Part == 0) {
    if (group.Started) files.emplace_back(*group.Path);
    return files;
  }
  const uint32_t last = group.Started ? group.Part : group.Part - 1;
  for (uint32_t part = 1; part <= last; ++part) files.push_back(GroupPartName(*group.Path, part));
  return files;
}

std::vector<TFileName> TGroupFiles::WorkFilesOf(uint32_t index) const {
  std::vector<TFileName> files = FilesOf(index);
  for (TFileName& file : files) file = WorkNameFor(file);
  return files;
}

void TGroupFiles::CloseAll() noexcept {
  for (TGroup& group : groups_) {
    if (group.Slot < 0) continue;
    try {
      CloseSlot(group);
    } catch (...) {
      // The file is given up anyway.
    }
  }
}

void TGroupFiles::Commit(bool removeBackups) {
  CloseAll();
  std::set<TFileName> dirs;
  for (const TFileName& name : created_)
    dirs.insert(name.has_parent_path() ? name.parent_path() : TFileName("."));
  size_t placed = 0;
  try {
    // A run may make 100 000 small groups: one sync of their file system instead of one per
    // file, then the renames, then one sync of each folder.
    for (const TFileName& dir : dirs) SyncFileSystemOf(dir);
    for (; placed < created_.size(); ++placed) {
      const TFileName& name = created_[placed];
      ReplaceFile(WorkNameFor(name), name, removeBackups ? TBackupRule::None : TBackupRule::Keep,
                  ChangeExt(name, ".bak"), false);
    }
    for (const TFileName& dir : dirs) SyncDirectory(dir);
  } catch (...) {
    created_.erase(created_.begin(), created_.begin() + static_cast<std::ptrdiff_t>(placed));
    Abandon();
    throw;
  }
  created_.clear();
  // A file under the single name of a group that was continued in parts is from an earlier run:
  // it goes to ".bak" like any file the run replaced.
  for (const TFileName& single : displaced_) {
    if (!FileExists(single)) continue;
    const bool moved = removeBackups ? DeleteFile(single) : MoveFile(single, ChangeExt(single, ".bak"));
    if (!moved) RaiseOSError(errno ? errno : EIO, single.string());
  }
  displaced_.clear();
}

void TGroupFiles::CommitAfterStop() noexcept {
  CloseAll();
  for (const TFileName& name : created_) {
    const TFileName work = WorkNameFor(name);
    if (FileExists(name))
      DeleteFile(work);
    else
      MoveFile(work, name);
  }
  created_.clear();
}

void TGroupFiles::Abandon() noexcept {
  CloseAll();
  for (const TFileName& name : created_) DeleteFile(WorkNameFor(name));
  created_.clear();
}

}  // namespace brenvik
