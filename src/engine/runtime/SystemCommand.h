// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// Splits a command line into arguments the way it is written, without a shell: blanks separate
// arguments, double quotes group blanks into one argument, and three consecutive double quotes
// stand for one literal quote.
std::vector<std::string> SplitCommandLine(std::string_view line);

struct TCommandResult {
  int StartError = 0;   // errno when the command could not be started, else 0
  int ExitStatus = 0;   // the raw wait status once it ended
  bool Killed = false;  // ended because `shouldStop` asked for it
};

// Starts args[0] (looked up in PATH) with `args`, its standard output and standard error joined
// into one pipe and its standard input on /dev/null, in a process group of its own. The pipe
// is read while the command runs and each piece (at most `chunkSize` bytes) goes to `onOutput`
// at once, so a command with much output never stalls. `shouldStop` is asked about every
// 100 ms; when it answers true the command's process group is killed.
TCommandResult RunCommand(const std::vector<std::string>& args,
                          const std::function<void(std::string_view)>& onOutput,
                          const std::function<bool()>& shouldStop, size_t chunkSize = 4200);

// 8-bit text of the OEM code page 437 as UTF-8.
std::string OemToUtf8(std::string_view text);

}  // namespace brenvik
