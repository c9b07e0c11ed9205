// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli: headless runs. main() only bootstraps and dispatches.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Brenvik " BRENVIK_VERSION " - e-mail list tools, headless\n"
    "\n"
    "Usage: brenvik-cli <command> [options]\n"
    "\n"
    "Commands:\n"
    "  version     print the version\n"
    "  help        print this text\n";

int Version() {
  std::printf("Brenvik %s\n", BRENVIK_VERSION);
  return 0;
}

int Usage(FILE* out, int status) {
  std::fputs(kUsage, out);
  return status;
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
  std::fprintf(stderr, "brenvik-cli: unknown command \"%s\"\n\n", argv[1]);
  return Usage(stderr, 2);
}
