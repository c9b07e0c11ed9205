// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Verify Emails tests share: the engine with the loaded extension library, the
// captured log and status messages, input files and a dnsmasq for the MX records.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "net/LoopbackDns.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"
#include "support/EngineTest.h"

namespace brenvik::test {

struct TLoadExtension {
  TLoadExtension() { ExtensionHost().Load(BRENVIK_KARUE_PATH); }
};

class TVerifyEmailsTest : private TLoadExtension, public TEngineTest {
 protected:
  // Starts dnsmasq on `dns` with `records` and sets the run up against it: good.txt and
  // failed.txt as outputs, one sender, generous time-outs (Postfix starts a process or two
  // for a session, slowly on a busy machine).
  void SetUpRun(const std::string& dns, const std::vector<std::string>& records) {
    ASSERT_TRUE(engine_.Karu->ExtensionLoaded()) << ExtensionHost().LoadError();
    dns_.emplace(dns, records);
    engine_.Process->OnLog = [this](TMLProcess&, const std::string& line) {
      log.push_back(line);
      OnLog(line);
    };
    engine_.Process->OnMessage = [this](TMLProcess& process) { log.push_back(process.Message); };
    engine_.OutputFile = Path("good.txt");
    engine_.Verify.DNSServers = {dns};
    engine_.Verify.FromAddresses = {"checker@from.test"};
    engine_.Verify.FailedFile = Path("failed.txt");
    engine_.Verify.TimeoutConnect = 20;
    engine_.Verify.TimeoutIdle = 20;
  }
  // Called for every log line after it was kept.
  virtual void OnLog(const std::string&) {}

  void Inputs(const std::vector<std::string>& contents) {
    engine_.InputFiles.clear();
    for (size_t i = 0; i < contents.size(); ++i) {
      const auto name = Path("in" + std::to_string(i + 1) + ".txt");
      WriteFile(name, contents[i]);
      engine_.InputFiles.push_back({name});
    }
  }
  bool Logged(std::string_view part) const { return LoggedCount(part) > 0; }
  long LoggedCount(std::string_view part) const {
    return std::count_if(log.begin(), log.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  std::optional<TDnsmasq> dns_;
  std::vector<std::string> log;
};

}  // namespace brenvik::test
