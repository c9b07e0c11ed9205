// SPDX-License-Identifier: GPL-3.0-or-later
// The network actions run again and again with one file-system call failing, against real
// servers on loopback: nginx for Call API, dnsmasq and smtp-sink for Verify Emails, dnsmasq for
// Verify Domains (see support/FaultRowTest.h for what must hold).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "net/LoopbackDns.h"
#include "net/LoopbackHttp.h"
#include "net/LoopbackSmtp.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"
#include "support/FaultRowTest.h"

namespace brenvik {
namespace {

using test::Inputs;
using test::TFaultRow;
using test::TFiles;
using test::TFolders;

constexpr const char* kDns = "127.0.24.1";
constexpr const char* kSink = "127.0.24.2";
constexpr const char* kHttp = "127.0.24.3";
constexpr const char* kDown = "127.0.24.4";  // nothing listens there

enum TServers : unsigned { kNginx = 1, kDnsmasq = 2, kSmtpSink = 4 };

struct TNetRow {
  TFaultRow Fault;
  unsigned Servers;
};

void PrintTo(const TNetRow& row, std::ostream* out) {
  *out << row.Fault.Name;
}

const TNetRow kActions[] = {
    {{"CallAPI",
      [](TMailListUtils& e, const TFolders& f) {
        e.InputFile = f("rows.txt");
        e.OutputFile = f("out.txt");
        e.RequestsPerSecond = 0;
        e.RequestsPerMinute = 0;
        e.Karu->HTTPRequest.Params = {"id={%COLUMN2%}"};
        e.Karu->HTTPResponse.ExtractRules = {"JSON:data.id"};
        e.Karu->HTTPResponse.SetOutColumns("1");
      },
      &TMailListUtils::CallAPI, true},
     kNginx},
    {{"VerifyEmailsTwoInputs",
      [](TMailListUtils& e, const TFolders& f) {
        Inputs(e, f, {"mail1.txt", "mail2.txt"});
        e.OutputFile = f("good.txt");
        e.Verify.FailedFile = f("failed.txt");
        e.Verify.OutFailReason = true;
        e.Verify.FromAddresses = {"checker@from.test"};
        e.Verify.ParallelSessions = 4;
        e.Verify.TimeoutConnect = 20;
        e.Verify.TimeoutIdle = 20;
      },
      &TMailListUtils::VerifyEmails, true},
     kDnsmasq | kSmtpSink},
    {{"VerifyDomainsOfAddresses",
      [](TMailListUtils& e, const TFolders& f) {
        Inputs(e, f, {"list1.txt", "list2.txt"});
        e.OutputFile = f("out.txt");
        TVerifyDomainsSettings& v = e.VerifyDomain;
        v.GoodFile = f("good.txt");
        v.BadFile = f("bad.txt");
        v.SaveResolved = true;
        v.DupMXCount = 2;
        v.DupMXFile = f("dupmx.txt");
        v.MX = {f("mxlist.txt"), f("removedmx.txt"), f("removedmxmail.txt")};
        v.Threads = 3;
        v.DnsTimeoutMs = 2000;
      },
      &TMailListUtils::VerifyDomains, true},
     kDnsmasq},
};

// Lists large enough for several read and write blocks, and old contents for every target.
TFiles StartFiles() {
  TFiles files;
  std::string rows;
  for (int i = 0; i < 40; ++i) rows += "row" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
  files["rows.txt"] = rows;
  // Addresses over domains with and without mail servers, in two files each. The mail servers
  // of the Verify Emails domains are addresses: its SMTP client asks the system's resolver for
  // a host name, and nothing may leave loopback.
  const auto addresses = [&files](const char* name, const char* user, int count,
                                  std::vector<std::string> domains) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += user + std::to_string(i) + "@" + domains[static_cast<size_t>(i) % domains.size()] + ",n" +
              std::to_string(i) + "\r\n";
    files[name] = text;
  };
  addresses("mail1.txt", "user", 30, {"sink.test", "none.test", "down.test"});
  addresses("mail2.txt", "other", 20, {"down.test", "sink.test"});
  addresses("list1.txt", "user", 30, {"g1.test", "none.test", "g2.test", "g3.test", "g4.test"});
  addresses("list2.txt", "other", 20, {"g4.test", "g1.test", "sink.test"});
  files["mxlist.txt"] = "mx.listed.test\r\n";
  for (const char* target :
       {"out.txt", "good.txt", "bad.txt", "failed.txt", "dupmx.txt", "removedmx.txt", "removedmxmail.txt"})
    files[target] = std::string("old ") + target + "\r\n";
  return files;
}

// Loads the extension before any engine is made (an engine takes it when it is constructed).
struct TLoadExtension {
  TLoadExtension() { ExtensionHost().Load(BRENVIK_KARUE_PATH); }
};

class NetFaultInjectionTest : private TLoadExtension,
                              public test::TFaultRowTest,
                              public ::testing::WithParamInterface<TNetRow> {
 protected:
  void SetUp() override {
    TFaultRowTest::SetUp();
    ASSERT_TRUE(ExtensionHost().Loaded()) << ExtensionHost().LoadError();
    start_ = StartFiles();
    const unsigned servers = GetParam().Servers;
    if (servers & kNginx) nginx_.emplace(Path("nginx"), kHttp);
    if (servers & kDnsmasq)
      dns_.emplace(kDns, std::vector<std::string>{
                             "--mx-host=sink.test," + std::string(kSink) + ",10",
                             "--mx-host=g1.test,mx.a.test,10", "--mx-host=g2.test,mx.a.test,10",
                             "--mx-host=g3.test,mx.b.test,10", "--mx-host=g4.test,mx.listed.test,10",
                             "--mx-host=down.test," + std::string(kDown) + ",10"});
    if (servers & kSmtpSink) sink_.emplace(kSink, std::vector<std::string>{});
  }
  const TFaultRow& Row() const override { return GetParam().Fault; }
  void Configure(TMailListUtils& engine) override {
    if (nginx_) engine.Karu->HTTPRequest.RequestURL = nginx_->HttpURL("/json");
    engine.Verify.DNSServers = {kDns};
    engine.VerifyDomain.DnsServers = {kDns};
  }

  std::optional<test::TNginx> nginx_;
  std::optional<test::TDnsmasq> dns_;
  std::optional<test::TSmtpSink> sink_;
};

// Fewer points per call kind than the file actions: every run waits for its servers.
TEST_P(NetFaultInjectionTest, EveryFailingCallLeavesTheUsersFilesWhole) {
  ExpectEveryFailingCallLeavesTheFilesWhole(16);
}

TEST_P(NetFaultInjectionTest, UnsupportedLinksFallBackToCopies) {
  ExpectUnsupportedLinksFallBackToCopies();
}

INSTANTIATE_TEST_SUITE_P(Actions, NetFaultInjectionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<TNetRow>& info) {
                           return std::string(info.param.Fault.Name);
                         });

}  // namespace
}  // namespace brenvik
