// SPDX-License-Identifier: GPL-3.0-or-later
// DNS lookups of the extension (StartDomainCheck) against real servers on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/MailListUtils.h"
#include "extension/KaruExtImpl.h"
#include "net/LoopbackDns.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"
#include "support/KaruTestHost.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using namespace std::chrono_literals;
using test::TDnsmasq;
using test::TExtensionDriver;
using test::TKaruTestHost;

class DnsLookupTest : public test::TTempDirTest {
 protected:
  std::map<std::string, int32_t> Results() const {
    std::map<std::string, int32_t> results;
    // Completions are keyed by their reported line, so two completions with the same line would
    // collapse into one entry.
    for (const auto& completion : host.Completions) results[completion.Line] = completion.Code;
    return results;
  }
  // Only an exact match of a whole log line counts.
  bool Logged(const std::string& line) const {
    return std::find(host.Logs.begin(), host.Logs.end(), line) != host.Logs.end();
  }

  TKaruTestHost host;
  // host is declared first, so it is constructed before the extension that receives its address.
  TExtensionDriver ext{TKaruExtImpl::Create(&host)};
};

TEST_F(DnsLookupTest, ALookups) {
  TDnsmasq server("127.0.1.1", {"--address=/a.test/127.9.0.1", "--address=/bad.test/255.255.255.255"});
  // Server addresses are separated by CRLF, and a trailing separator is accepted.
  ext.Set("DNSRequest.Servers", "127.0.1.1\r\n");
  ext.Set("DNSRequest.OutDNSLog", "1");
  // This setting makes failed lines carry ",ERROR-<code>,<reason>", as in the expected results
  // below.
  ext.Set("SMTPRequest.OutFailReason", "1");
  ext->BeginSource(u"domains.txt");
  // Only the first column is looked up, but the whole line is reported back.
  EXPECT_EQ(ext.StartDomainCheck("a.test,second column"), 0);
  EXPECT_EQ(ext.StartDomainCheck("bad.test"), 0);
  EXPECT_EQ(ext.StartDomainCheck("missing.test"), 0);  // NXDOMAIN: no address
  EXPECT_EQ(ext->IsIdle(), 0);
  // Terminate stops no lookup already started, so PumpUntilIdle still sees all three complete.
  ext->Terminate();  // running lookups still run to their end
  ASSERT_TRUE(ext.PumpUntilIdle(10s));

  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"a.test,second column", 0},
                                                       {"bad.test,ERROR-1,Unknown error", -1},
                                                       {"missing.test,ERROR-1,Unknown error", -1}}));
  EXPECT_TRUE(Logged("[a.test] << RR: a.test A 127.9.0.1"));
  EXPECT_TRUE(Logged("[a.test] A lookup (a.test): 127.9.0.1"));
  EXPECT_TRUE(Logged("[bad.test] << RR: bad.test A 255.255.255.255"));
  EXPECT_TRUE(Logged("[bad.test] A lookup (bad.test): Bad address"));
  EXPECT_TRUE(Logged("[missing.test] A lookup (missing.test): Bad address"));
  EXPECT_TRUE(host.Errors.empty());
}

TEST_F(DnsLookupTest, MXLookups) {
  // raw.test's MX comes as a raw record: preference 10, exchange mx.raw.test.
  TDnsmasq server("127.0.1.1", {"--mx-host=m.test,mail.m.test,10", "--cname=c.test,target.test",
                                "--dns-rr=raw.test,15,000a026d7803726177047465737400"});
  ext.Set("DNSRequest.Servers", "127.0.1.1");
  ext.Set("DNSRequest.RequestType", "dnsReqMX");
  ext.Set("DNSRequest.OutDNSLog", "1");
  // Both ',' and ';' end the domain, so "raw.test;x" is looked up and logged as raw.test.
  for (const char* line : {"m.test", "c.test", "raw.test;x"})
    EXPECT_EQ(ext.StartDomainCheck(line), 0) << line;
  ASSERT_TRUE(ext.PumpUntilIdle(10s));

  // A CNAME-only answer gives no exchange and fails with -1. The MX record given as raw bytes
  // succeeds.
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"m.test", 0}, {"c.test", -1}, {"raw.test;x", 0}}));
  EXPECT_TRUE(Logged("[m.test] << RR: m.test MX mail.m.test"));
  EXPECT_TRUE(Logged("[m.test] MX lookup (m.test): mail.m.test"));
  // An answer of CNAME records only: logged with an empty value, and no exchange.
  EXPECT_TRUE(Logged("[c.test] << RR: c.test CNAME"));
  EXPECT_TRUE(Logged("[c.test] MX lookup (c.test): Empty"));
  EXPECT_TRUE(Logged("[raw.test] MX lookup (raw.test): mx.raw.test"));
}

TEST_F(DnsLookupTest, ServersRotate) {
  TDnsmasq first("127.0.1.1", {"--address=/r.test/127.9.0.1"});
  TDnsmasq second("127.0.1.2", {"--address=/r.test/127.9.0.2"});
  // Each new lookup takes the next server and wraps around at the end, so three lookups go to .1,
  // .2 and .1.
  ext.Set("DNSRequest.Servers", "127.0.1.1\r\n127.0.1.2\r\n");
  ext.Set("DNSRequest.OutDNSLog", "1");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ext.StartDomainCheck("r.test"), 0);
    // Each lookup ends before the next one starts, which fixes which server answers which lookup.
    ASSERT_TRUE(ext.PumpUntilIdle(10s));
  }
  std::vector<std::string> statuses;
  for (const auto& line : host.Logs)
    if (line.starts_with("[r.test] A lookup")) statuses.push_back(line);
  EXPECT_EQ(statuses, (std::vector<std::string>{"[r.test] A lookup (r.test): 127.9.0.1",
                                                "[r.test] A lookup (r.test): 127.9.0.2",
                                                "[r.test] A lookup (r.test): 127.9.0.1"}));
}

TEST_F(DnsLookupTest, ClosedPortFailsAtOnce) {
  ext.Set("DNSRequest.Servers", "127.0.1.3");  // nothing listens there
  ext.Set("DNSRequest.OutDNSLog", "1");
  ASSERT_EQ(ext.StartDomainCheck("x.test"), 0);
  ASSERT_TRUE(ext.PumpUntilIdle(10s));
  ASSERT_EQ(host.Completions.size(), 1u);
  EXPECT_EQ(host.Completions[0].Code, -1);
  // The refusal is logged with its errno, and the lookup completes within the pump.
  EXPECT_EQ(host.Logs.back(), "[x.test] A lookup (x.test): ERROR " + std::to_string(ECONNREFUSED));
}

TEST_F(DnsLookupTest, SilentServerIsTimedOutBySweepNotByTerminate) {
  test::TSilentUdpServer silent("127.0.1.9");
  ext.Set("DNSRequest.Servers", "127.0.1.9");
  // The comment's reading of TimeoutConnect "1" as an 11-second limit is what the elapsed-time
  // check below relies on.
  ext.Set("SMTPRequest.TimeoutConnect", "1");  // limit 1 + 10 seconds
  ext.Set("SMTPRequest.OutFailReason", "1");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ext.StartDomainCheck("slow.test,1"), 0);
  ext->Terminate();
  // Terminate does not end the waiting lookup, so it is still pending after 3 seconds.
  EXPECT_FALSE(ext.PumpUntilIdle(3s));  // the stop flag cancels nothing
  EXPECT_TRUE(host.Completions.empty());
  ASSERT_TRUE(ext.PumpUntilIdle(30s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 11s);
  ASSERT_EQ(host.Completions.size(), 1u);
  EXPECT_EQ(host.Completions[0].Line, "slow.test,1,ERROR-6,Timed out");
  EXPECT_EQ(host.Completions[0].Code, -6);
  EXPECT_EQ(host.Errors, (std::vector<std::string>{"Timed out"}));
  // The silent server saw exactly one query, so nothing was resent before the timeout.
  EXPECT_EQ(silent.ReceivedCount(), 1);
  EXPECT_TRUE(ext.PumpUntilIdle(0ms));
  EXPECT_EQ(host.Completions.size(), 1u);  // exactly one report
}

TEST_F(DnsLookupTest, ThroughTheLoadedLibraryIntoTheEngineFiles) {
  TDnsmasq server("127.0.1.1", {"--address=/a.test/127.9.0.1", "--address=/bad.test/255.255.255.255"});
  // The library must be loaded before the engine is created, so that engine.Karu->Extension() is
  // not null.
  ASSERT_TRUE(ExtensionHost().Load(BRENVIK_KARUE_PATH)) << ExtensionHost().LoadError();
  TMailListUtils engine;
  IKaruExtension* extension = engine.Karu->Extension();
  ASSERT_NE(extension, nullptr);
  std::vector<std::string> log;
  engine.Process->OnLog = [&](TMLProcess&, const std::string& line) { log.push_back(line); };
  // Successful lines go to OutFile and failed lines to OutFile2.
  engine.OutFile->Open(Path("good.txt"));
  engine.OutFile2->Open(Path("failed.txt"));

  extension->Initialize();
  extension->SetSetting(u"DNSRequest.Servers", u"127.0.1.1\r\n");
  extension->SetSetting(u"DNSRequest.OutDNSLog", u"1");
  IKaruExtension::TChecker checker = nullptr;
  // The checker handle from AsyncCheckInit is pumped until the extension is idle, and it is then
  // closed.
  ASSERT_EQ(extension->AsyncCheckInit(&checker), 0);
  extension->BeginSource(u"list.txt");
  // Set to the two lookups about to start. The check at the end expects 0 once both have
  // completed.
  engine.Karu->ActiveSessions = 2;
  // The UTF-16 "é" comes back as its UTF-8 bytes in good.txt, with a CRLF appended.
  EXPECT_EQ(extension->StartDomainCheck(u"a.test,\u00e9"), 0);
  EXPECT_EQ(extension->StartDomainCheck(u"bad.test"), 0);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!extension->IsIdle() && std::chrono::steady_clock::now() < deadline) {
    EXPECT_EQ(extension->AsyncCheckProcessMessages(checker), 0);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(extension->AsyncCheckClose(checker), 0);
  EXPECT_EQ(extension->IsIdle(), 1);
  // Raises here any error stored while the completions were handled, so it fails this case.
  engine.Karu->RethrowPendingError();
  engine.OutFile->Close();
  engine.OutFile2->Close();
  EXPECT_EQ(engine.Karu->ActiveSessions.load(), 0);
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "a.test,\xc3\xa9\r\n");
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), "bad.test\r\n");
  EXPECT_NE(std::find(log.begin(), log.end(), "[a.test] A lookup (a.test): 127.9.0.1"), log.end());
}

}  // namespace
}  // namespace brenvik
