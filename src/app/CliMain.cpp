// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli: headless runs. main() only bootstraps and dispatches.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "netverify/ExtensionHost.h"
#include "ui/HeadlessRun.h"
#include "ui/ProgramLanguage.h"
#include "ui/cli/CliCommand.h"
#include "ui/cli/CliHelp.h"
#include "ui/cli/CliRun.h"

namespace {

int Version() {
  std::printf("Brenvik %s\n", BRENVIK_VERSION);
  return 0;
}

int Usage(FILE* out, int status) {
  std::fputs(brenvik::CliProgramHelp(BRENVIK_VERSION).c_str(), out);
  return status;
}

// Pages are widgets: every run needs a QApplication, on the offscreen platform so no display
// is used.
template <class TBody>
int WithApplication(int argc, char** argv, TBody body) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Brenvik");
  QApplication::setApplicationVersion(BRENVIK_VERSION);
  return body();
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("brenvik-cli: run needs a task file\n\n", stderr);
    return Usage(stderr, brenvik::kRunUsage);
  }
  return WithApplication(argc, argv, [&] {
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    // As in the desktop program: the texts in the chosen language, and the extension library
    // for the network actions.
    const brenvik::TProgramLanguage language(parameters, *qApp, "brenvik-cli");
    brenvik::ExtensionHost().LoadFromArguments(parameters);
    return brenvik::RunTaskFileHeadless(argv[2], parameters);
  });
}

int Completion(int argc, char** argv) {
  const std::string script = argc == 3 ? brenvik::CliCompletionScript(argv[2]) : std::string();
  if (script.empty()) {
    std::fputs("brenvik-cli: completion needs bash or zsh\n", stderr);
    return brenvik::kRunUsage;
  }
  std::fputs(script.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("Brenvik");
  QCoreApplication::setApplicationVersion(BRENVIK_VERSION);
  if (argc < 2) return Usage(stdout, 0);
  const std::string_view command = argv[1];
  if (command == "version" || command == "--version") return Version();
  if (command == "help" || command == "--help" || command == "-h") return Usage(stdout, 0);
  if (command == "run") return Run(argc, argv);
  if (command == "completion") return Completion(argc, argv);
  if (const brenvik::TCliCommand* subcommand = brenvik::FindCliCommand(command)) {
    const std::vector<std::string> args(argv + 2, argv + argc);
    return WithApplication(argc, argv, [&] { return brenvik::RunCliCommand(*subcommand, args); });
  }
  std::fprintf(stderr, "brenvik-cli: unknown command \"%s\"\n\n", argv[1]);
  return Usage(stderr, brenvik::kRunUsage);
}
