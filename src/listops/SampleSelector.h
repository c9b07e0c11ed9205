// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenvik {

// Where a sample begins: at once, at a line number, or at the first line equal to an address.
struct TSampleStart {
  // The start address lives in a buffer of 264 bytes with its terminating zero.
  static constexpr size_t kMaxAddressLength = 263;

  enum class TKind { AtOnce, Line, Address };
  TKind Kind = TKind::AtOnce;
  uint64_t Line = 0;
  std::string Address;

  // A text that converts to an integer is a line number (0 or negative: at once); an empty text
  // starts at once; anything else is an address. Raises EBrenvikError for an address longer than
  // kMaxAddressLength, which would otherwise have to be cut and then never match.
  static TSampleStart Parse(std::string_view text);
};

// Decides line by line which lines of a list go into a sample. Lines are those the shared line
// splitter hands on (empty and over-long lines never count).
class TSampleSelector {
 public:
  // Every `step`-th line counted from the start line (the start line is line 1).
  // REQUIRES: step > 0
  static TSampleSelector EveryNth(uint64_t step, TSampleStart start, bool multiColumn);
  // Exactly min(size, total) lines of `total`, one drawn uniformly from each consecutive group:
  // the first total mod size groups hold total div size + 1 lines, the others total div size.
  // REQUIRES: size > 0
  static TSampleSelector Random(uint64_t total, uint64_t size);
  // The first `size` lines from the start line. REQUIRES: size > 0
  static TSampleSelector Block(uint64_t size, TSampleStart start, bool multiColumn);

  // Whether the next line of the list is taken.
  bool Take(std::string_view line);
  // No later line can be taken (the block is complete); reading may stop.
  bool Done() const noexcept { return done_; }

 private:
  enum class TMode { Every, Random, Block };
  TSampleSelector(TMode mode, TSampleStart start, bool multiColumn);

  // Whether the start condition holds at this line (once it held, it holds for good).
  bool Started(std::string_view line);
  bool TakeRandom();

  TMode mode_;
  TSampleStart start_;
  bool multiColumn_;
  std::string startKey_;  // the address compared: the whole start text or its address field
  bool started_ = false;
  bool done_ = false;
  uint64_t seen_ = 0;  // lines before the start, then lines since it
  uint64_t step_ = 0;  // Every: N; Random: the current group size; Block: S
  // Random mode: groups of step_ lines; `longGroups_` groups of step_ + 1 come first.
  uint64_t longGroups_ = 0;
  uint64_t groups_ = 0;
  uint64_t inGroup_ = 0;  // position in the current group, 1-based; 0 before the first group
  uint64_t groupSize_ = 0;
  uint64_t pick_ = 0;
};

// The address field of a multi-column line: bounded by "," or TAB around the first "@"; a line
// without "@" is its own field.
std::string_view SampleAddressField(std::string_view line) noexcept;

}  // namespace brenvik
