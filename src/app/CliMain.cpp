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

namespace {

constexpr const char* kUsage =
    "Brenvik " BRENVIK_VERSION " - e-mail list tools, headless\n"
    "\n"
    "Usage: brenvik-cli <command> [options]\n"
    "\n"
    "Commands:\n"
    "  run FILE.aut  run the ticked tasks of a task file (no display needed); exit status 0 when\n"
    "                every task completed, 1 when one failed or the run was refused, 130 after Ctrl+C\n"
    "  version       print the version\n"
    "  help          print this text\n";

int Version() {
  std::printf("Brenvik %s\n", BRENVIK_VERSION);
  return 0;
}

int Usage(FILE* out, int status) {
  std::fputs(kUsage, out);
  return status;
}

// Pages are widgets: the run needs a QApplication, on the offscreen platform so no display is used.
int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("brenvik-cli: run needs a task file\n\n", stderr);
    return Usage(stderr, 2);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Brenvik");
  QApplication::setApplicationVersion(BRENVIK_VERSION);
  const std::vector<std::string> parameters(argv + 1, argv + argc);
  // As in the desktop program: the network actions need the extension library.
  brenvik::ExtensionHost().LoadFromArguments(parameters);
  return brenvik::RunTaskFileHeadless(argv[2], parameters);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("Brenvik");
  QCoreApplication::setApplicationVersion(BRENVIK_VERSION);
  if (argc < 2) {
    Version();
    return Usage(stdout, 0);
  }
  const std::string_view command = argv[1];
  if (command == "version" || command == "--version") return Version();
  if (command == "help" || command == "--help" || command == "-h") return Usage(stdout, 0);
  if (command == "run") return Run(argc, argv);
  std::fprintf(stderr, "brenvik-cli: unknown command \"%s\"\n\n", argv[1]);
  return Usage(stderr, 2);
}
