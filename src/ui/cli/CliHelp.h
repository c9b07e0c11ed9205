// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/cli/CliCommand.h"

namespace brenvik {

class TCliPageState;

// The program's help: every subcommand with its summary, the options they all share, exit statuses.
std::string CliProgramHelp(std::string_view version);

// One subcommand's help from its table: usage, every option with its meaning and the page's
// default as `defaults` (the fresh page's state) holds it.
std::string CliCommandHelp(const TCliCommand& command, const TCliPageState& defaults);

// The help of `run`.
std::string CliRunHelp();

// A completion script for "bash" or "zsh" made from the tables; empty for another shell.
std::string CliCompletionScript(std::string_view shell);

// The manual page brenvik-cli(1) in roff: every command with its options and, from
// `defaultsOf`, their defaults; the common options, exit status and examples.
std::string CliManPage(std::string_view version,
                       const std::function<TCliPageState(const TCliCommand&)>& defaultsOf);

}  // namespace brenvik
