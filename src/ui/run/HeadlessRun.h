// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/io/FileOps.h"

namespace brenvik {

class TMailListUtils;
class TTaskFile;
struct TEngineOptions;

// Exit statuses of a headless run.
inline constexpr int kRunCompleted = 0;
inline constexpr int kRunFailed = 1;     // a task failed or was skipped, or the run was refused
inline constexpr int kRunUsage = 2;      // the command line did not fit (brenvik-cli subcommands)
inline constexpr int kRunStopped = 130;  // Ctrl+C

// How a headless run talks to the console. Everything it says goes to standard error, so that
// standard output carries only data.
struct THeadlessOutput {
  // No log lines, process and status lines or bar; errors still show, and a run that fails
  // shows the log lines that led to it.
  bool Quiet = false;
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
  // The options the user stored (the settings file's), as every action of the run applies them.
  const TEngineOptions& Options() const;
  // The work folder of the stored options (the engine's TempDir once an action applies them).
  TFileName WorkFolder() const;
  // Writes a stamped log line (shown also when quiet).
  void Error(const std::string& text);
  // Runs the ticked tasks of `file`; returns one of the statuses above.
  int Run(const TTaskFile& file);
  // Everything a run of `file` would check before its first task runs, without running
  // anything: every ticked task's page is asked whether it can start, then started as the run
  // would start it but with its operation held back. Returns the refusal a real run would give
  // (the page's own messages), empty when the run would start.
  std::string Check(const TTaskFile& file);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace brenvik
