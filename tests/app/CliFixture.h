// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real brenvik-cli as a child process in the test's folder, without a display, with
// its standard input, output and error in files of the folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestDir.h"

namespace brenvik::test {

struct TCliResult {
  int Status = -1;  // the exit status, or 1000 + the signal that ended the child
  std::string Out;
  std::string Err;
};

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TCliTest : public TTempDirTest {
 protected:
  // Starts brenvik-cli with `args` in the test's folder; `input` is its standard input.
  pid_t Start(const std::vector<std::string>& args, const std::string& input = {}) {
    const std::string in = P("stdin.txt"), out = P("stdout.txt"), err = P("stderr.txt");
    WriteFile(in, input);
    const std::string dir = Path("").string();
    const pid_t pid = fork();
    if (pid == 0) {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        unsetenv(name);
      if (chdir(dir.c_str()) != 0) _exit(127);
      if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
          !freopen(err.c_str(), "w", stderr))
        _exit(127);
      std::vector<char*> argv{const_cast<char*>(BRENVIK_CLI_PATH)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(BRENVIK_CLI_PATH, argv.data());
      _exit(127);
    }
    return pid;
  }
  TCliResult Finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    TCliResult result;
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.Out = ReadFile(Path("stdout.txt"));
    result.Err = ReadFile(Path("stderr.txt"));
    return result;
  }
  TCliResult Cli(const std::vector<std::string>& args, const std::string& input = {}) {
    return Finish(Start(args, input));
  }
  std::string P(const std::string& name) const { return Path(name).string(); }
  // The file's content so far; empty while the child has not created it yet.
  std::string SoFar(const std::string& name) const {
    return std::filesystem::exists(Path(name)) ? ReadFile(Path(name)) : std::string();
  }
};

}  // namespace brenvik::test
