// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

namespace brenvik {

// Exit statuses of a headless task-file run.
inline constexpr int kRunCompleted = 0;
inline constexpr int kRunFailed = 1;  // a task failed or was skipped, or the run was refused
inline constexpr int kRunStopped = 130;  // Ctrl+C

// `brenvik-cli run FILE.aut`: runs the ticked tasks of the task file with no display, as the
// unattended-run window would after Start. Every stamped log line and the process and status
// lines go to standard output, a progress bar to standard error when it is a terminal; SIGINT
// stops the run as the Stop button does. Needs a QApplication (offscreen is enough) whose event
// loop this function runs. `parameters` are the program's command-line parameters (settings
// location). Returns one of the statuses above.
int RunTaskFileHeadless(const std::string& fileName, std::span<const std::string> parameters);

}  // namespace brenvik
