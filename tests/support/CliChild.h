// SPDX-License-Identifier: GPL-3.0-or-later
// Starts brenvik-cli `run TASKFILE` as a child process the way a user's script would, without a
// display, and waits for it; shared by the tests that stop or kill such runs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brenvik::test {

// Forks and runs `cli run taskFile` with its standard output and error (where the log goes) in
// `stdoutFile`; returns the child.
inline pid_t StartCliRun(const char* cli, const std::string& taskFile, const std::string& stdoutFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    if (!freopen(stdoutFile.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(127);
    execl(cli, cli, "run", taskFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The child's exit status, or 1000 + the signal that ended it.
inline int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace brenvik::test
