// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace brenvik {

// "yyyy-mm-dd hh:nn:ss" in local time.
std::string FormatLogTime(std::chrono::system_clock::time_point time);

// The log's rule for one logged text: split at every "\n", trim each piece, drop pieces that are
// empty or only dots, and write each remaining piece as "[<time>] <piece>\r\n".
std::string FormatLogLines(std::string_view text, std::chrono::system_clock::time_point time);

// A status message splits at its first "\r\n" into the process line and the status line; a
// message without one is all status line (the process line stays as it was).
struct TStatusParts {
  bool HasProcessLine = false;
  std::string ProcessLine;
  std::string StatusLine;
};
TStatusParts SplitStatusMessage(std::string_view message);

}  // namespace brenvik
