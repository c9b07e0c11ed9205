// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/io/OutFile.h"
#include "engine/sort/SortOrder.h"
#include "engine/sort/TempFile.h"

namespace brenvik {

// Tells whether a domain is covered by a list of domains or address endings (subtraction drops
// master lines whose domain is covered). Implemented by the address-ending list.
class IDomainCoverage {
 public:
  virtual ~IDomainCoverage() = default;
  // `domain` is the text after the "@" of a line's address, up to its field end.
  virtual bool Covers(std::string_view domain) const = 0;
  // Whether a whole line (without its line end) is to be removed. By default: Covers() of the
  // text after its first "@" up to the field end; false without "@". A list that tests other
  // parts of the line overrides it.
  virtual bool CoversLine(std::string_view line) const;
};

// What a merge does with the lines it picks.
enum class TMergeMode {
  Keep,        // 0: every line is written
  Unique,      // 1: a line equal to the last written one from another input is dropped
  Subtract,    // 2: master lines found in no other input (and not in a covered domain) are kept
  UniqueRows,  // 3: as Unique (used with the "rows" orderings)
  RandomMin,   // every line; among equal smallest lines one input is chosen at random
  Interleave,  // every line; inputs taken in random order, BlockLength lines at a time
};

// One merge operation: merges groups of sorted inputs, one group at a time, and collects the
// side outputs and counters over all of them. Not thread-safe.
class TMergeFile {
 public:
  // Bytes written between two stop checks within a group.
  static constexpr uint64_t kCheckBytes = 655360;
  // Stop check: called with the bytes written since the last call; returns true to go on.
  using TCheck = std::function<bool(uint64_t bytes)>;

  TMergeFile(const TSortOrder& order, TMergeMode mode);
  ~TMergeFile();
  TMergeFile(const TMergeFile&) = delete;
  TMergeFile& operator=(const TMergeFile&) = delete;

  // Creates the named side outputs empty (an existing file of that name is replaced). Lines new
  // to the master go to `newLinesFile` (Unique modes); removed master lines to `removedFile`.
  void OpenSideOutputs(const TFileName& newLinesFile, const TFileName& removedFile);
  // Flushes and closes the side outputs (write errors raise).
  void CloseSideOutputs();

  TMergeMode Mode() const noexcept { return mode_; }
  const TSortOrder& Order() const noexcept { return order_; }

  // Subtraction: master lines whose domain is covered are removed. Not owned; may be null.
  const IDomainCoverage* DomainList = nullptr;
  // Subtraction: removed lines go to the removed file as their text before the first "," or TAB.
  bool AddressOnly = false;
  // Interleave: lines taken from one input at a time.
  uint64_t BlockLength = 1;

  uint64_t Written = 0;
  uint64_t Duplicates = 0;
  uint64_t Removed = 0;

  // Merges `inputs` (sorted by the order; at most five; `inputs[0]->IsMaster` marks the master)
  // into a new file `output` with `mode`, which for a group without the master is Unique in
  // place of Subtract. Bit i of `headers` says that input i starts with a header line: with
  // `writeHeader` and the master first, the master's header is written unchanged first; every
  // other header is dropped.
  // For Interleave, `weights` holds each input's line count (inputs are chosen with a chance
  // proportional to their remaining blocks of BlockLength lines).
  // Returns false when `check` asked to stop (the inputs then count as exhausted).
  bool MergeGroup(std::vector<std::unique_ptr<TTempFile>>& inputs, const TFileName& output, uint32_t headers,
                  bool writeHeader, const TCheck& check, const std::vector<uint64_t>& weights = {});

 private:
  class TWriter;
  struct THead;
  bool MergeOrdered(std::vector<THead>& heads, TWriter& writer, TMergeMode mode, bool masterFirst,
                    const TCheck& check);
  bool MergeInterleave(std::vector<THead>& heads, TWriter& writer, const TCheck& check);
  void WriteRemoved(const TLineRef& line);
  bool DomainCovered(const TLineRef& line) const;

  TSortOrder order_;
  TMergeMode mode_;
  std::unique_ptr<TOutFile> newLines_;
  std::unique_ptr<TOutFile> removed_;
  // The last written line (Unique modes) and the input it came from.
  std::unique_ptr<char[]> last_;
  TLineRef lastLine_;
  uint64_t lastPrefix_ = 0;
  size_t lastInput_ = 0;
  bool hasLast_ = false;
};

}  // namespace brenvik
