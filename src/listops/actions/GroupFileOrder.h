// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

class TMailListUtils;
class TSortRun;

// Puts a finished group file of Separate Emails in its final order in place. A file that fits in
// memory is read, ordered and written back through a work file beside it (no work files in the
// temporary directory, no sync per file: a run may leave 100 000 small groups, and the input they
// come from stays); a larger one goes through the engine's external sort or block shuffle.
class TGroupFileOrderer {
 public:
  explicit TGroupFileOrderer(TMailListUtils& engine);
  ~TGroupFileOrderer();
  TGroupFileOrderer(const TGroupFileOrderer&) = delete;
  TGroupFileOrderer& operator=(const TGroupFileOrderer&) = delete;

  // Sorts by the engine's ordering (its SortByDomain, MultiColumn and DuplicateMode);
  // duplicates are dropped when DuplicateMode asks for it. Returns false when stopped.
  bool Sort(const TFileName& file);
  // Puts the lines in random order. Returns false when stopped.
  bool Shuffle(const TFileName& file);
  // The same for lines (each ended by CR LF) still in memory, before they reach a file. SortText
  // returns false, leaving `text` as it was, when the lines do not fit one run in memory.
  bool SortText(std::string& text);
  void ShuffleText(std::string& text);

  // Lines dropped as duplicates by Sort() so far.
  uint64_t Duplicates() const noexcept { return duplicates_; }

 private:
  // Reads `file` whole into data_ and its lines into lines_ when it is at most `limit` bytes.
  bool ReadSmall(const TFileName& file, uint64_t limit);
  // lines_ from the first `length` bytes of data_.
  void SplitLines(size_t length);
  // data_ and lines_ from `text`.
  void TakeText(const std::string& text);
  // Sorts lines_ into out_ (`length` bytes); `changed` tells whether that differs from data_.
  // False when the lines do not fit one run in memory.
  bool SortLines(size_t& length, bool& changed);
  // Whether the sorted run is still in input order (the file then stays as it is).
  bool InInputOrder() const noexcept;
  // Writes `bytes` to a work file beside `file` and puts it in place of `file`.
  static void ReplaceWith(const TFileName& file, const char* bytes, size_t length);

  struct TSpan {
    size_t Start, Length;
  };

  TMailListUtils& engine_;
  std::vector<char> data_;
  std::vector<TSpan> lines_;
  std::vector<char> out_;
  std::unique_ptr<TSortRun> run_;  // made once: its arena is large
  uint64_t duplicates_ = 0;
};

}  // namespace brenvik
