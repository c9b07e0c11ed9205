// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli: headless runs. main() only bootstraps and dispatches.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cli/CliCommand.h"
#include "ui/cli/CliHelp.h"
#include "ui/cli/CliRun.h"
#include "ui/run/HeadlessRun.h"

namespace {

constexpr int kUsage = brenvik::kRunUsage;

int Version() {
  std::printf("Brenvik %s\n", BRENVIK_VERSION);
  return 0;
}

int Usage(FILE* out, int status) {
  std::fputs(brenvik::CliProgramHelp(BRENVIK_VERSION).c_str(), out);
  return status;
}

// The program's own messages go to standard error; Qt's (a missing XDG_RUNTIME_DIR, the
// offscreen platform's notes) are not the user's business, except the fatal ones.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "brenvik-cli: %s\n", message.toLocal8Bit().constData());
}

// Pages are widgets: every run needs a QApplication, on the offscreen platform so no display
// is used.
template <class TBody>
int WithApplication(int argc, char** argv, TBody body) {
  qInstallMessageHandler(QtMessage);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Brenvik");
  QApplication::setApplicationVersion(BRENVIK_VERSION);
  return body();
}

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names{"run", "completion", "help"};
  for (const brenvik::TCliCommand& command : brenvik::CliCommands()) names.push_back(command.Name);
  return names;
}

// "unknown command", naming the command most likely meant instead of printing the whole help.
int UnknownCommand(std::string_view word) {
  const bool option = word.substr(0, 1) == "-";
  std::vector<std::string_view> known =
      option ? std::vector<std::string_view>{"--help", "--version"} : CommandNames();
  const std::string_view nearest = brenvik::NearestName(word, known);
  std::fprintf(stderr, "brenvik-cli: unknown %s \"%.*s\"", option ? "option" : "command",
               static_cast<int>(word.size()), word.data());
  if (!nearest.empty())
    std::fprintf(stderr, "; did you mean %.*s?", static_cast<int>(nearest.size()), nearest.data());
  std::fprintf(stderr, "\nTry 'brenvik-cli --help'.\n");
  return kUsage;
}

// The help of one command, with its page's defaults.
int CommandHelp(int argc, char** argv, const brenvik::TCliCommand& command) {
  return WithApplication(argc, argv, [&] {
    const std::vector<std::string> args{"--help"};
    return brenvik::RunCliCommand(command, args);
  });
}

int Help(int argc, char** argv) {
  if (argc < 3) return Usage(stdout, 0);
  const std::string_view name = argv[2];
  if (name == "run") {
    std::fputs(brenvik::CliRunHelp().c_str(), stdout);
    return 0;
  }
  if (name == "completion") {
    std::fputs("Usage: brenvik-cli completion bash|zsh\nPrints a completion script for the shell.\n", stdout);
    return 0;
  }
  if (name == "help") return Usage(stdout, 0);
  if (const brenvik::TCliCommand* command = brenvik::FindCliCommand(name))
    return CommandHelp(argc, argv, *command);
  return UnknownCommand(name);
}

int Completion(int argc, char** argv) {
  const std::string script = argc == 3 ? brenvik::CliCompletionScript(argv[2]) : std::string();
  if (script.empty()) {
    std::fputs("brenvik-cli: completion needs bash or zsh\nTry 'brenvik-cli help completion'.\n", stderr);
    return kUsage;
  }
  std::fputs(script.c_str(), stdout);
  return 0;
}

// The manual page, made at build time from the tables (not listed in the help): to standard
// output, or to the file named after the switch.
int ManPage(int argc, char** argv) {
  return WithApplication(argc, argv, [&] {
    const std::string page = brenvik::CliManPageWithDefaults(BRENVIK_VERSION);
    FILE* out = argc > 2 ? std::fopen(argv[2], "w") : stdout;
    if (!out || std::fputs(page.c_str(), out) < 0 || (out != stdout && std::fclose(out) != 0)) {
      std::perror(argc > 2 ? argv[2] : "standard output");
      return 1;
    }
    return 0;
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("Brenvik");
  QCoreApplication::setApplicationVersion(BRENVIK_VERSION);
  if (argc < 2) return Usage(stdout, 0);
  const std::string_view command = argv[1];
  if (command == "version" || command == "--version" || command == "-V") return Version();
  if (command == "--help" || command == "-h") return Usage(stdout, 0);
  if (command == "help") return Help(argc, argv);
  if (command == "completion") return Completion(argc, argv);
  if (command == "--manpage") return ManPage(argc, argv);
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "run") return WithApplication(argc, argv, [&] { return brenvik::RunTaskFileCommand(args); });
  if (const brenvik::TCliCommand* subcommand = brenvik::FindCliCommand(command))
    return WithApplication(argc, argv, [&] { return brenvik::RunCliCommand(*subcommand, args); });
  return UnknownCommand(command);
}
