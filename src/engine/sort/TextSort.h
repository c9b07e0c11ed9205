// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/sort/MergeFile.h"
#include "engine/sort/SortOrder.h"
#include "engine/sort/TempFile.h"

namespace brenvik {

class TMLProcess;

enum class TSortMode {
  Normal,      // stable sort
  RandomTies,  // equal lines in random order, every line kept
  Hooked,      // KeyHook may replace each line before it is stored
};

// May replace a line before it joins a run: set `text` and `length` to other bytes (valid until
// the next call).
using TKeyHook = std::function<void(const char*& text, size_t& length)>;

// The external sorter: cuts an input into runs that fit MaxLines and MaxMem, sorts each run in
// memory (on two threads), writes the runs to work files in TempDir and merges them five at a
// time until one file remains, which replaces the target (protocol B). It also merges, subtracts
// and interleaves sorted files. One per engine; the counters belong to the last operation.
//
// Every sort and merge is stable in input order: equal keys keep the order of their input
// lines, across the halves of a run, across runs and across merge passes, so de-duplication keeps
// the first of several equal lines.
//
// A stop (Process->Terminated()) leaves the target unchanged and deletes the operation's work
// files; so does an error.
class TTextSort {
 public:
  uint64_t MaxLines = 200000;
  uint64_t MaxMem = 4000000;
  TFileName TempDir;
  TSortOrder Compare;
  TKeyHook KeyHook;
  // 0 keep all lines; 1 drop lines equal to the previous kept one; 2 the same, merging in
  // mode UniqueRows.
  int DupHandling = 0;
  bool TwoThreads = true;
  // With TwoThreads, merge groups of the sort's own files at least this large are merged on two
  // threads, each over one key range.
  uint64_t SplitMergeBytes = uint64_t{16} << 20;
  TMLProcess* Process = nullptr;

  std::vector<TFileName> RunFiles;
  uint64_t Written = 0;
  uint64_t Duplicates = 0;
  uint64_t Removed = 0;
  // Since the last SortFile: runs sorted in memory, run files written (a run that continues the
  // previous one in order is appended to its file) and merge passes run.
  uint64_t RunCount = 0;
  uint64_t RunFileCount = 0;
  uint64_t MergePassCount = 0;

  // Sorts `input` into `output` (empty: in place). With `hasHeader` the first line is written
  // first and takes part in no comparison. The result replaces the target by protocol B (".$$$"
  // removed at once with `shortBackup`, else ".bak"). An empty input leaves the target untouched.
  // Returns false when stopped.
  bool SortFile(TSortMode mode, const TFileName& input, const TFileName& output, const TLineKeyOptions& keys,
                bool hasHeader, bool shortBackup);

  // Merges sorted files (at least one) into `output`; with `unique` duplicate keys are dropped.
  // The inputs are deleted as they are consumed. With `hasHeader` every input starts with a
  // header line: the first input's header is written first, the others are dropped.
  bool MergeSortedFiles(const std::vector<TFileName>& files, const TFileName& output,
                        const TLineKeyOptions& keys, bool shortBackup, bool unique, bool hasHeader = false);
  // Merges the sorted `others` into the sorted `master` (Unique, or UniqueRows when DupHandling
  // is 2); the lines new to the master go to `newLinesFile` when named, each exactly once. The
  // master is replaced by protocol B; the inputs stay.
  bool MergeIntoMaster(const TFileName& master, const std::vector<TFileName>& others,
                       const TFileName& newLinesFile, const TLineKeyOptions& keys, bool shortBackup,
                       bool hasHeader = false);
  // Keeps the master lines whose key is in none of the sorted `others` and whose line
  // `domainList` (may be null) does not cover; removed master lines go to `removedFile` when
  // named (only the text before the first "," or TAB with `addressOnly`). The result replaces
  // `output` (empty: the master) by protocol B; the inputs stay. More than four `others` are
  // first merged into one de-duplicated work file, so that one subtraction pass sees the master
  // first and the removed lines come out in order.
  bool RemoveFromMaster(const TFileName& master, const TFileName& output,
                        const std::vector<TFileName>& others, const TFileName& removedFile,
                        const IDomainCoverage* domainList, bool addressOnly, const TLineKeyOptions& keys,
                        bool shortBackup, bool hasHeader = false);
  // Merges sorted files taking equal keys in random order; every line is written. The inputs
  // are deleted as they are consumed.
  bool MergeRandomMin(const std::vector<TFileName>& files, const TFileName& output,
                      const TLineKeyOptions& keys, bool shortBackup);
  // Mixes files in random order, `blockLength` consecutive lines at a time from the chosen file.
  // An input is chosen with a chance proportional to its remaining blocks, so that every
  // interleaving is equally likely. The inputs are deleted as they are consumed.
  bool InterleaveRandom(const std::vector<TFileName>& files, const TFileName& output, bool shortBackup,
                        uint64_t blockLength);

 private:
  struct TMergeInput {
    TFileName Name;
    bool Kept = false;               // a user's file: never deleted
    bool Header = false;             // starts with a header line
    uint64_t Lines = kUnknownLines;  // Interleave: the file's line count when known
  };
  static constexpr uint64_t kUnknownLines = ~uint64_t{0};
  enum class TProgressStyle { Groups, Bytes };
  struct TMergePlan {
    TMergeMode Mode = TMergeMode::Keep;
    TProgressStyle Progress = TProgressStyle::Groups;
    bool WriteHeader = false;       // the master's first line is a header
    bool SkipFirstHeaders = false;  // first pass: every input starts with a header
    std::string StageText;          // Groups style: the text of the phase-2 stage
  };

  void ResetCounters();
  bool Stopped() const;
  TFileName NextWorkName();
  // Runs merge passes over `files` with `merger`; returns the single remaining file, or an
  // empty name when stopped. Work files of the passes are deleted on a stop and on an error.
  TFileName MergePasses(std::vector<TMergeInput> files, TMergeFile& merger, const TMergePlan& plan,
                        const TLineKeyOptions& keys);
  bool FinishMerge(const TFileName& result, const TFileName& target, bool shortBackup);
  // Merges the sorted user files `files` into one de-duplicated work file; empty when stopped.
  TFileName MergeSuppression(const std::vector<TFileName>& files, const TLineKeyOptions& keys,
                             bool hasHeader);
  bool MergeUserFiles(std::vector<TMergeInput> files, const TFileName& target, TMergeFile& merger,
                      TMergePlan plan, const TLineKeyOptions& keys, bool shortBackup);
  bool WriteRuns(TSortMode mode, const TFileName& input, const TLineKeyOptions& keys, bool hasHeader);
  // Merges a group on two threads, each over one key range of every input (the inputs are
  // read, not deleted), the upper range into a second work file appended to `output` at the
  // end. Returns false when stopped.
  bool MergeGroupInTwo(const std::vector<TFileName>& inputs, const TFileName& output, TMergeFile& merger,
                       const TLineKeyOptions& keys, const TMergeFile::TCheck& check);

  uint64_t workCounter_ = 0;
};

// Total of the group-count progress of merging `files` files: the sum over the passes of the
// groups merged times 2^pass (six files: 1 + 2 = 3).
uint64_t MergeProgressTotal(uint64_t files);

}  // namespace brenvik
