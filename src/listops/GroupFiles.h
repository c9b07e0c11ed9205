// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/io/FileSystem.h"

namespace brenvik {

// The group files of one Separate Emails run: one file per group, lines appended with CR LF.
//
// Lines wait in a small buffer per group and go out in large writes. At most `maxOpen` files are
// open at a time: when more groups are met, the least recently written file is closed and later
// reopened for appending, so the number of groups is not bounded by the open-file limit.
//
// Every file is written under its work name beside it ("d.txt.<thread>.part") and put in place
// by Commit() once the run is done, so that an error, a stop or a crash never leaves a half
// group file under its name nor touches a file the user had there before. With a line limit per
// file a group's file is closed when it is full; at the first overflow it becomes d.1.txt and
// writing continues in d.2.txt, d.3.txt and so on.
class TGroupFiles {
 public:
  // Called with every file name the run creates (before it is written).
  using TOnCreate = std::function<void(const TFileName&)>;

  // `maxLinesPerFile` 0: no limit. REQUIRES: maxOpen >= 1.
  TGroupFiles(uint64_t maxLinesPerFile, size_t maxOpen, TOnCreate onCreate);
  ~TGroupFiles();
  TGroupFiles(const TGroupFiles&) = delete;
  TGroupFiles& operator=(const TGroupFiles&) = delete;

  // The group written to `path`, added when new. Lookups allocate nothing.
  uint32_t Group(const std::string& path);
  // Appends the line and CR LF to the group's current file.
  void Append(uint32_t group, const char* text, size_t length);
  // Called by Close() for every group whose lines are all still in memory (nothing written yet,
  // one file): may reorder `text` (lines ended by CR LF) and returns whether the group is then in
  // its final order.
  using TFinalOrder = std::function<bool(uint32_t group, std::string& text)>;
  void SetFinalOrder(TFinalOrder order) { finalOrder_ = std::move(order); }
  // Writes every pending line and closes every file; write errors raise.
  void Close();
  // Whether the final order put the group in order before it was written.
  bool Ordered(uint32_t group) const noexcept { return groups_[group].Ordered; }

  size_t Count() const noexcept { return groups_.size(); }
  // The files of a group in order (d.txt, or d.1.txt, d.2.txt, ...); empty when it wrote nothing.
  std::vector<TFileName> FilesOf(uint32_t group) const;
  // The same files under their work names, where they are until Commit().
  std::vector<TFileName> WorkFilesOf(uint32_t group) const;
  // The group's base path (as passed to Group()).
  const std::string& PathOf(uint32_t group) const { return *groups_[group].Path; }

  // After Close(): puts every file in place; a file that was there before goes to its ".bak"
  // unless `removeBackups`. A failure raises; the files not yet in place are then deleted.
  void Commit(bool removeBackups);
  // After a stop: a file that was there before stays as it was; a new one keeps what was
  // written (the partial output of a stopped run).
  void CommitAfterStop() noexcept;
  // Error path (also done by the destructor): closes the files and deletes every work file.
  void Abandon() noexcept;

  // Times a closed file was opened again for appending (open-file limit reached).
  uint64_t Reopens() const noexcept { return reopens_; }
  // Most files open at the same time.
  size_t PeakOpen() const noexcept { return peakOpen_; }

  // Buffer of one group that is written out once it holds this much.
  static constexpr size_t kGroupFlushBytes = 16384;
  // All groups' buffers together: beyond this every group is written out.
  static constexpr size_t kPendingBudget = size_t{64} << 20;

 private:
  struct TGroup {
    const std::string* Path = nullptr;  // the map's key, stable for the map's life
    std::string Pending;
    uint64_t Lines = 0;    // lines of the current file, written or pending
    uint32_t Part = 0;     // 0: a single file so far; else the number of the current part
    int32_t Slot = -1;     // its open file, or -1
    bool Started = false;  // the current file was created
    bool Ordered = false;  // put in order by the final order
    size_t Entry = 0;      // its current file in created_
  };
  struct TSlot {
    TFileHandle File;
    uint32_t Group = 0;
    int32_t Prev = -1, Next = -1;  // recency list, most recent first
  };
  // The work name of the group's current file.
  TFileName CurrentName(const TGroup& group) const;
  void CloseAll() noexcept;
  void Flush(TGroup& group);
  void FlushAll();
  void NextPart(TGroup& group);
  TSlot& Open(uint32_t group);
  void OpenFile(TFileHandle& file, const TFileName& name, bool append);
  // Records the file as created by this run.
  void Create(const TFileName& name);
  void CloseSlot(TGroup& group);
  void Evict();
  void Unlink(int32_t slot) noexcept;
  void LinkFront(int32_t slot) noexcept;

  uint64_t maxLines_;
  size_t maxOpen_;
  TOnCreate onCreate_;
  TFinalOrder finalOrder_;
  std::unordered_map<std::string, uint32_t> index_;
  std::vector<TGroup> groups_;
  std::vector<TSlot> slots_;
  std::vector<int32_t> freeSlots_;
  int32_t head_ = -1, tail_ = -1;
  size_t open_ = 0;
  size_t pending_ = 0;
  std::vector<TFileName> created_;    // final names, in the order the run made them
  std::vector<TFileName> displaced_;  // single names of groups continued in parts
  uint64_t reopens_ = 0;
  size_t peakOpen_ = 0;
};

// `path` with the part number before its extension: d.txt and 2 give d.2.txt.
TFileName GroupPartName(const TFileName& path, uint32_t part);

}  // namespace brenvik
