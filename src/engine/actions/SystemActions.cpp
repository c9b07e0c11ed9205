// SPDX-License-Identifier: GPL-3.0-or-later
// The System Actions action: operating-system commands run one after the other, each exactly as
// written (no shell), with their output shown in the console box or written to the log.
#include <string>
#include <string_view>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/SystemCommand.h"

namespace brenvik {

namespace {

// Where command output goes: the page's console box as it comes, or the process log line by
// line (a line split across pieces is joined first).
class TConsoleSink {
 public:
  explicit TConsoleSink(TMailListUtils& engine) : engine_(engine) {}
  ~TConsoleSink() { FlushLine(); }
  TConsoleSink(const TConsoleSink&) = delete;
  TConsoleSink& operator=(const TConsoleSink&) = delete;

  void Write(std::string_view text) {
    if (engine_.ConsoleOutput) {
      engine_.ConsoleOutput(std::string(text));
      return;
    }
    for (char c : text) {
      if (c == '\n') {
        engine_.Process->Log(line_);
        line_.clear();
      } else if (c != '\r') {
        line_ += c;
      }
    }
  }
  // Logs an unfinished last line.
  void FlushLine() {
    if (line_.empty()) return;
    engine_.Process->Log(line_);
    line_.clear();
  }

 private:
  TMailListUtils& engine_;
  std::string line_;
};

bool IsCommentOrEmpty(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == ';';
}

}  // namespace

void TMailListUtils::RunSystemActions(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "System Actions", [&]() -> std::string {
    Process->BeginStage("Performing system actions...", static_cast<int64_t>(Commands.size()));
    TConsoleSink sink(*this);
    for (size_t i = 0; i < Commands.size(); ++i) {
      // A stop ends the list before the first command; once commands run it kills the one
      // running and no further command starts.
      if (Process->Terminated()) break;
      const std::string& line = Commands[i];
      if (!IsCommentOrEmpty(line)) {
        Process->SetMessage(line, false);
        sink.Write(line + "\r\n");
        try {
          const TCommandResult result = RunCommand(
              SplitCommandLine(line),
              [&](std::string_view piece) {
                if (OemToAnsi)
                  sink.Write(OemToUtf8(piece));
                else
                  sink.Write(piece);
              },
              [&] { return Process->Terminated(); });
          if (result.StartError != 0)
            sink.Write("Command failed. Error " + std::to_string(result.StartError) + "\r\n");
        } catch (const std::exception& error) {
          sink.Write(ExceptionText(error) + "\r\n");
        }
        sink.FlushLine();
      }
      Process->AddProgress(1);
    }
    Process->SetProgress(Commands.size());
    return std::string();
  });
}

}  // namespace brenvik
