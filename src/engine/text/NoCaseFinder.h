// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace brenvik {

// Finds a fixed text in lines, comparing the ASCII letters A-Z without regard to case and every
// other byte exactly (bytes 128..255 included, so the 8-bit form of a line is what is compared).
class TNoCaseFinder {
 public:
  explicit TNoCaseFinder(std::string_view pattern);

  // True when `text` contains the pattern; an empty pattern is contained in every text.
  bool In(std::string_view text) const noexcept;
  const std::string& Pattern() const noexcept { return folded_; }

 private:
  std::string folded_;  // the pattern with A-Z folded to a-z
};

}  // namespace brenvik
