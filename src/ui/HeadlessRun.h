// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace brenvik {

class TMailListUtils;
class TTaskFile;

// Exit statuses of a headless run.
inline constexpr int kRunCompleted = 0;
inline constexpr int kRunFailed = 1;     // a task failed or was skipped, or the run was refused
inline constexpr int kRunUsage = 2;      // the command line did not fit (brenvik-cli subcommands)
inline constexpr int kRunStopped = 130;  // Ctrl+C

// How a headless run talks to the console.
struct THeadlessOutput {
  FILE* Log = stdout;              // stamped log lines, process and status lines
  bool ProgressBar = true;         // a bar with rate and ETA on standard error when it is a terminal
  int RefusedStatus = kRunFailed;  // status when a task's page does not allow a start
};

// One headless run: the engine with the stored options, the console view of its process, and
// the task runner on one worker thread, as the unattended-run window would after Start. Needs a
// QApplication (offscreen is enough) whose event loop Run runs. SIGINT/SIGTERM stop the run as
// the Stop button does. `parameters` are the program's command-line parameters (settings
// location).
class THeadlessSession {
 public:
  THeadlessSession(std::span<const std::string> parameters, const THeadlessOutput& output);
  ~THeadlessSession();
  THeadlessSession(const THeadlessSession&) = delete;
  THeadlessSession& operator=(const THeadlessSession&) = delete;

  TMailListUtils& Engine();
  // Writes a stamped log line to the log stream.
  void Log(const std::string& text);
  // Runs the ticked tasks of `file`; returns one of the statuses above.
  int Run(const TTaskFile& file);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// `brenvik-cli run FILE.aut`: loads the task file and runs it in a session writing to standard
// output. Returns one of the statuses above.
int RunTaskFileHeadless(const std::string& fileName, std::span<const std::string> parameters);

}  // namespace brenvik
