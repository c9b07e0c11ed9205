// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cli/CliCommand.h"

namespace brenvik {

struct TCountResults;
struct TInputFile;

// Runs one subcommand: parses `args` (the arguments after its name) against its table, builds
// the page's state section over the page's own defaults and runs the page offscreen through the
// automation start path (help and --dry-run print instead). Needs a QApplication. Returns the
// exit status (0, 1, 2 for usage errors, 130 after Ctrl+C).
int RunCliCommand(const TCliCommand& command, std::span<const std::string> args);

// `brenvik-cli run [options] FILE.aut`: runs the ticked tasks of a task file (names in it that are
// not absolute are taken from its folder), or with --dry-run prints each task's plan and the
// refusal a real run would give. Needs a QApplication. Returns the exit status.
int RunTaskFileCommand(std::span<const std::string> args);

// The manual page, each option with its page's default. Needs a QApplication.
std::string CliManPageWithDefaults(std::string_view version);

// Count Addresses' results as CSV lines: a header, one row per domain with its count and
// percentage (per input file with its lines when lines were counted), then the totals.
std::vector<std::string> CountCsvLines(const TCountResults& results, const std::vector<TInputFile>& inputs);

}  // namespace brenvik
