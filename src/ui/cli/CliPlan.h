// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "ui/cli/CliCommand.h"
#include "ui/cli/CliPageState.h"

namespace brenvik {

// What the plan needs to know besides the page state.
struct TCliPlanContext {
  bool RemoveBackupFiles = false;  // the stored option: a replaced file keeps no backup
  bool SortInPlace = true;         // "sort first" steps sort the inputs themselves (else copies)
  TFileName WorkFolder;
  std::vector<std::string> ExtraWrites;  // files the command itself writes (count's CSV)
  // How a name is shown ("standard input" for the work file that stands for "-"); null: as is.
  std::function<std::string(const std::string&)> Label;
};

// The files a command would read, write and replace (with their backups), worked out from its
// table and the page state: one line each, "reads FILE", "writes FILE", "replaces FILE (backup
// FILE.bak)", "sorts a copy of FILE in the work folder DIR".
std::vector<std::string> CliPlanLines(const TCliCommand& command, const TCliPageState& state,
                                      const TCliPlanContext& context);

// What a refused command line lacks that the table knows how to give, one hint each ("no output
// file: give -o FILE or --in-place"); empty when none of these is missing.
std::vector<std::string> CliMissingHints(const TCliCommand& command, const TCliPageState& state);

}  // namespace brenvik
