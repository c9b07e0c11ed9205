// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// The entries of the filter's domain files in one hash, matched against the endings of a key.
// Every ending of the key that the boundary rules allow is looked up, the shortest first, so no
// entry can be missed whatever the order of keys and entries. Letter case is ignored (A-Z).
// Entries are kept in one text arena (no allocation per entry); lookups allocate nothing and
// may run on several threads at once once loading is over.
class TDomainFileIndex {
 public:
  // With a boundary on, an entry matches only a key longer than it whose character just before
  // the entry is "@" (atBoundary) or "." (dotBoundary); with both off, any key ending in it.
  TDomainFileIndex(bool atBoundary, bool dotBoundary);

  // Adds one domain-file line: its first field (up to "," or TAB, blanks trimmed) is the entry,
  // the rest from the delimiter on its extra columns. An entry already present keeps its first
  // columns; a line without an entry is ignored.
  void AddLine(std::string_view line);
  size_t Count() const noexcept { return entries_.size(); }
  bool Empty() const noexcept { return entries_.empty(); }

  // Whether an entry matches `key`; with one, `extra` receives its extra columns ("" when none).
  bool Match(std::string_view key, std::string_view& extra) const noexcept;

 private:
  struct TEntry {
    uint64_t Hash;
    uint32_t Offset;  // in arena_: the entry (lower-cased), then its extra columns
    uint32_t Length;
    uint32_t ExtraLength;
  };
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

  // Whether an entry of `length` bytes exists (cheap filter before hashing a probe).
  bool HasLength(size_t length) const noexcept { return length < lengths_.size() && lengths_[length] != 0; }
  // The entry equal to the lower-cased `text` with hash `hash`, or kEmpty.
  uint32_t Lookup(uint64_t hash, std::string_view text) const noexcept;
  void Grow();
  void Insert(uint32_t entry);

  bool atBoundary_;
  bool dotBoundary_;
  std::string arena_;
  std::vector<TEntry> entries_;
  std::vector<uint32_t> slots_;  // open addressing, a power of two in size
  std::vector<uint8_t> lengths_;
};

}  // namespace brenvik
