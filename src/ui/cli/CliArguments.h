// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/cli/CliCommand.h"

namespace brenvik {

// A command line that does not fit its subcommand (exit status 2).
class ECliUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One subcommand's command line, split into what goes into the page and what the program does.
struct TCliArguments {
  struct TGiven {
    const TCliOption* Option = nullptr;
    std::string Value;  // the argument as typed; for a Tick "True" or "False"
  };
  std::vector<TGiven> Given;                              // in command-line order
  std::vector<std::pair<std::string, std::string>> Sets;  // --set CONTROL.KEY=VALUE
  std::vector<std::string> Positionals;
  std::vector<std::string> ProgramSwitches;  // "-extdir=DIR", "-appsettingsdir", ...
  std::string CsvOutput;                     // -o of a command that writes CSV itself
  std::string LineEnds;                      // --line-ends: "auto", "lf", "crlf" or empty
  bool Help = false;
  bool DryRun = false;
  bool DryRunState = false;  // --dry-run=state
  bool Quiet = false;
  bool SortInPlace = false;
};

// Parses the arguments after the subcommand's name: "--name VALUE", "--name=VALUE", "-o VALUE",
// "--no-name" for ticks, the common options (CliCommonOptions), "--" (the rest are positional),
// single-dash words as program switches. Raises ECliUsage for unknown options (naming the
// nearest one), missing values, values given to ticks and choices the option does not know.
TCliArguments ParseCliArguments(const TCliCommand& command, std::span<const std::string> args);

// The arguments of `run`: the task file and the common options marked InRun.
struct TRunArguments {
  std::string TaskFile;
  std::vector<std::string> ProgramSwitches;
  std::string LineEnds;
  bool Help = false;
  bool DryRun = false;
  bool Quiet = false;
};
// Raises ECliUsage for an unknown option, a second task file or none (unless --help).
TRunArguments ParseRunArguments(std::span<const std::string> args);

}  // namespace brenvik
