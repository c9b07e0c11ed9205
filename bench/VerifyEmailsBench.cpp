// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-verify-bench: runs Verify Emails once over one input file through the loaded
// extension library and prints the checks per second.
//
//   brenvik-verify-bench KARUE_SO DNS_SERVER SESSIONS INPUT OUTPUT
//
// The mail servers and the DNS server are started by verify_emails_bench.sh on loopback.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/MailListUtils.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "Usage: brenvik-verify-bench KARUE_SO DNS_SERVER SESSIONS INPUT OUTPUT\n");
    return 2;
  }
  // The library is loaded before the engine exists: the engine takes the extension when made.
  if (!brenvik::ExtensionHost().Load(argv[1])) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], brenvik::ExtensionHost().LoadError().c_str());
    return 1;
  }
  brenvik::TMailListUtils engine;
  engine.ApplyOptions();
  engine.InputFiles = {{argv[4]}};
  engine.OutputFile = argv[5];
  engine.RemoveBackupFiles = true;
  engine.Verify.DNSServers = {argv[2]};
  engine.Verify.FromAddresses = {"bench@from.test"};
  engine.Verify.ParallelSessions = std::atoi(argv[3]);
  engine.Verify.TimeoutConnect = 30;
  engine.Verify.TimeoutIdle = 30;

  const auto started = std::chrono::steady_clock::now();
  engine.VerifyEmails(nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (engine.Process->Failed) return 1;

  size_t lines = 0;
  std::ifstream input(argv[4]);
  for (std::string line; std::getline(input, line);) lines += line.empty() ? 0 : 1;
  size_t passed = 0;
  std::ifstream output(argv[5]);
  for (std::string line; std::getline(output, line);) ++passed;
  std::printf("sessions=%s checks=%zu passed=%zu seconds=%.2f checks_per_second=%.2f\n", argv[3], lines,
              passed, seconds, static_cast<double>(lines) / seconds);
  return passed == lines ? 0 : 1;
}
