// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/io/TextLines.h"
#include "ui/cli/CliCommand.h"

namespace brenvik {

class TActionFrameTemplate;
class TMailListUtils;

// The page of `command`, created hidden as a task page for `engine` (may be null when only the
// page's controls are needed); null when the catalogue has no page of that action title.
std::unique_ptr<TActionFrameTemplate> CreateCliPage(const TCliCommand& command, TMailListUtils* engine);

// The lines a fresh page writes into its section: its defaults, without the header.
TLines PageDefaultLines(TActionFrameTemplate& page);

// Whether the page persists a control of that name.
bool PageHasControl(const TActionFrameTemplate& page, std::string_view control);

// Every way the table of `command` does not fit `page`: a control the page does not persist, a
// control of another kind than the option needs, a combo box whose items the choices do not
// match in number, a page of another action, an option name used twice. Empty when it fits.
std::vector<std::string> CliTableProblems(const TCliCommand& command, const TActionFrameTemplate& page);

}  // namespace brenvik
