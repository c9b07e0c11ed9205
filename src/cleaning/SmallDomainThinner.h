// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

class TOutFile;

// Removes the domains with few addresses from a list sorted by domain, one line at a time.
// Holds at most `limit` lines (the group that may still be removed). "Equal or less" removes
// every domain with at most `limit` lines; `exact` removes only those with exactly `limit`.
// Removed lines go to `removed` when given, else they are dropped.
class TSmallDomainThinner {
 public:
  // `multiColumn`: the domain ends at the first ',' or TAB after the '@'; `header`: a first
  // line without '@' is the header and goes to the output. REQUIRES: limit > 0; the writers
  // outlive the thinner.
  TSmallDomainThinner(size_t limit, bool exact, bool multiColumn, bool header, TOutFile& output,
                      TOutFile* removed);

  // One line of the sorted list, without its line end.
  void Line(std::string_view line);
  // Settles the last group. Call once after the last line.
  void Finish();

 private:
  void Settle();
  void WriteHeld();

  size_t limit_;
  bool exact_;
  bool multiColumn_;
  bool header_;
  TOutFile& output_;
  TOutFile* removed_;
  bool first_ = true;
  bool hasDomain_ = false;  // the group's lines have a domain (a line without '@' never joins)
  std::string domain_;
  size_t count_ = 0;
  std::vector<std::string> held_;  // reused from group to group
  size_t heldCount_ = 0;
};

}  // namespace brenvik
