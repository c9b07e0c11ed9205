// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/io/FileOps.h"

namespace brenvik {

// The lines an earlier run of Verify Emails has already decided, read from its output files,
// so that a continued run checks only the others. Each line is kept as a 64-bit hash with a
// count: a line that occurs twice in the input is skipped as often as it was written.
class TResumeSkipList {
 public:
  void Clear() { counts_.clear(); }
  // Adds every line of `file` (a missing file adds nothing). A fail reason that the run
  // appended (",ERROR<code>,<text>") is not part of the line. A last line without its line
  // break was cut short when the run died: it is removed from the file and not added, so the
  // line is checked again.
  void AddFile(const TFileName& file);
  // True (and one occurrence used up) when `line`, as the run would write it, is listed.
  bool Take(std::string_view line);
  size_t Size() const noexcept { return counts_.size(); }

  // `line` without a fail-reason suffix.
  static std::string_view WithoutReason(std::string_view line);

 private:
  void Add(std::string_view line);
  std::unordered_map<uint64_t, uint32_t> counts_;
};

}  // namespace brenvik
