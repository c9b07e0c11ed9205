// SPDX-License-Identifier: GPL-3.0-or-later
// The check of one domain against dnsmasq, smtp-sink and small responders on 127.0.22.x.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/io/OutFile.h"
#include "engine/text/SyncWriteStringList.h"
#include "net/LoopbackDns.h"
#include "net/verify/VerifyServers.h"
#include "netverify/DomainChecker.h"
#include "netverify/IpCountryTable.h"
#include "netverify/NetSocket.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

// The dnsmasq instance every test here asks; the zone below puts all mail hosts on other
// 127.0.22.x addresses.
constexpr const char* kDns = "127.0.22.1";
// Every sink and responder in these tests listens on this port, and SetUp points the checker's
// connection test at it through ConnectPort.
constexpr uint16_t kSmtpPort = 2525;

// Turns dotted text into the numeric form the params take; a literal that does not parse fails the
// running test, and the returned value is then not meaningful.
uint32_t Ip(const std::string& text) {
  uint32_t address = 0;
  EXPECT_TRUE(ParseIPv4(text, address)) << text;
  return address;
}

std::vector<std::string> Zone() {
  std::vector<std::string> records = {
      "--mx-host=good.test,mx.good.test,10",
      "--host-record=mx.good.test,127.0.22.10",
      "--mx-host=other.test,mail.elsewhere.test,10",
      "--host-record=mail.elsewhere.test,127.0.22.10",
      "--mx-host=dash.test,mx.dash.test,10",
      "--host-record=mx.dash.test,127.0.22.12",
      "--mx-host=reject.test,mx.reject.test,10",
      "--host-record=mx.reject.test,127.0.22.11",
      "--mx-host=bind.test,mx.bind.test,10",
      "--host-record=mx.bind.test,127.0.22.13",
      "--mx-host=nsrm.test,mx.good.test,10",
      // NS ns1.host.test, written out as its wire form.
      "--dns-rr=nsrm.test,2,036e733104686f73740474657374"
      "00",
  };
  // Twelve MX hosts, two more than the checker keeps, each with a preference equal to its index.
  for (int i = 1; i <= 12; ++i) {
    // Zero padding keeps the names the same length, so they sort in numeric order: i=3 gives
    // "mx03", i=12 gives "mx12".
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    records.push_back("--mx-host=many.test,mx" + n + ".many.test," + std::to_string(i));
  }
  return records;
}

class DomainCheckerNetTest : public test::TTempDirTest {
 protected:
  // A fresh dnsmasq for each test, with params_ limited to that one server and two-second
  // time-outs; tests then change params_ between checks.
  void SetUp() override {
    TTempDirTest::SetUp();
    dns_ = std::make_unique<test::TDnsmasq>(kDns, Zone());
    params_.DnsServers = {Ip(kDns)};
    params_.DnsTimeoutMs = 2000;
    params_.TimeoutMs = 2000;
    params_.ConnectPort = kSmtpPort;
  }

  // The verdict together with the comma-separated list the checker reports as resolved.
  struct TResult {
    TDomainVerdict Verdict;
    std::string Resolved;
  };
  // Builds a new checker from the current params_ on every call, so each change a test makes to
  // params_ applies to the next check.
  TResult Check(std::string_view domain) {
    TDomainChecker checker(params_, -1, 1);
    TResult result;
    result.Verdict = checker.Check(domain, result.Resolved);
    return result;
  }
  // The domain is streamed into both failure messages, so a failing line in a long test names its
  // domain.
  void ExpectVerdict(std::string_view domain, TDomainVerdict verdict, const std::string& resolved) {
    const TResult result = Check(domain);
    EXPECT_EQ(result.Verdict, verdict) << domain;
    EXPECT_EQ(result.Resolved, resolved) << domain;
  }

  // Owned by the fixture, so the DNS server stops when the test object is destroyed.
  std::unique_ptr<test::TDnsmasq> dns_;
  TDomainCheckParams params_;
};

// Without suppression, an exchange in another domain counts as good. With SuppressOtherDomainMX it
// is dropped, leaving no host at all, so the verdict is Bad with an empty list, while good.test's
// own-domain host still passes.
TEST_F(DomainCheckerNetTest, MXHostsOutsideTheDomainCountOnlyWithoutSuppression) {
  ExpectVerdict("other.test", TDomainVerdict::Good, "mail.elsewhere.test");
  ExpectVerdict("missing.test", TDomainVerdict::Bad, "");
  params_.SuppressOtherDomainMX = true;
  ExpectVerdict("other.test", TDomainVerdict::Bad, "");
  ExpectVerdict("good.test", TDomainVerdict::Good, "mx.good.test");
}

// many.test has twelve MX hosts; the list must hold exactly ten distinct ones, sorted because
// SortResolved is set.
TEST_F(DomainCheckerNetTest, AtMostTenMXHostsAreKept) {
  params_.SortResolved = true;
  const TResult result = Check("many.test");
  EXPECT_EQ(result.Verdict, TDomainVerdict::Good);
  std::vector<std::string> hosts;
  // Splits on commas. The `<=` bound and the clamp of npos to the size take the last piece as
  // well. For "a,b": start 0 gives "a", start 2 gives "b", and start 4 ends the loop. An empty
  // list gives one empty piece, so the size check below fails and prints the text.
  for (size_t start = 0; start <= result.Resolved.size();) {
    const size_t comma = std::min(result.Resolved.find(',', start), result.Resolved.size());
    hosts.push_back(result.Resolved.substr(start, comma - start));
    start = comma + 1;
  }
  ASSERT_EQ(hosts.size(), 10u) << result.Resolved;
  EXPECT_TRUE(std::is_sorted(hosts.begin(), hosts.end()));
  // unique returns end only when no two neighbours are equal, and on a sorted list that means no
  // duplicates at all.
  EXPECT_EQ(std::unique(hosts.begin(), hosts.end()), hosts.end());
  for (const std::string& host : hosts) EXPECT_EQ(host.substr(0, 2), "mx");
}

TEST_F(DomainCheckerNetTest, ConnectionTestAndGreeting) {
  test::TSmtpSink sink("127.0.22.10", kSmtpPort);
  test::TSmtpSink refusing("127.0.22.11", kSmtpPort, {"-f", "CONNECT", "-B", "554 5.7.1 go away"});
  test::TTcpResponder dash("127.0.22.12", kSmtpPort, [](int fd, uint32_t) {
    test::SendText(fd, "220-first line of a long greeting\r\n220 ready\r\n");
  });
  params_.TryConnect = true;
  // A connection is enough without the greeting check.
  ExpectVerdict("reject.test", TDomainVerdict::Good, "mx.reject.test");
  params_.CheckGreeting = true;
  ExpectVerdict("good.test", TDomainVerdict::Good, "mx.good.test");
  ExpectVerdict("dash.test", TDomainVerdict::Good, "mx.dash.test");
  ExpectVerdict("reject.test", TDomainVerdict::Bad, "mx.reject.test");
  // Nobody listens on the port: no connection, bad.
  ExpectVerdict("bind.test", TDomainVerdict::Bad, "mx.bind.test");
}

TEST_F(DomainCheckerNetTest, IPRotationConnectsFromTheChosenAddress) {
  test::TTcpResponder listener("127.0.22.13", kSmtpPort, [](int fd, uint32_t peer) {
    if (peer == Ip("127.0.22.77")) test::SendText(fd, "220 welcome\r\n");
  });
  params_.TryConnect = true;
  params_.CheckGreeting = true;
  ExpectVerdict("bind.test", TDomainVerdict::Bad, "mx.bind.test");
  params_.BindAddresses = {Ip("127.0.22.77")};
  ExpectVerdict("bind.test", TDomainVerdict::Good, "mx.bind.test");
}

// Only one removal list is set at a time; each is reset to {} before the next. A match makes the
// domain Bad, writes "domain,host" to the list's file and adds the domain to its set. "host.test"
// matches ns1.host.test through its parent name.
TEST_F(DomainCheckerNetTest, RemovalListsMatchHostsAndTheirParentNames) {
  TOutFile nsFile(true), mxFile(true), ipFile(true);
  nsFile.Open(Path("ns.txt"));
  mxFile.Open(Path("mx.txt"));
  ipFile.Open(Path("ip.txt"));
  TSyncWriteStringList nsSet, mxSet, ipSet;
  params_.NS = {true, {"host.test"}, &nsFile, &nsSet};
  ExpectVerdict("nsrm.test", TDomainVerdict::Bad, "ns1.host.test");
  ExpectVerdict("good.test", TDomainVerdict::Good, "mx.good.test");  // no NS record: decides nothing
  params_.NS = {};
  params_.MX = {true, {"elsewhere.test"}, &mxFile, &mxSet};
  ExpectVerdict("other.test", TDomainVerdict::Bad, "");
  ExpectVerdict("good.test", TDomainVerdict::Good, "mx.good.test");
  params_.MX = {};
  params_.MXIP = {true, {"127.0.22.10"}, &ipFile, &ipSet};
  ExpectVerdict("good.test", TDomainVerdict::Bad, "mx.good.test");
  ExpectVerdict("dash.test", TDomainVerdict::Good, "mx.dash.test");
  // Closed before the files are read back below.
  nsFile.Close();
  mxFile.Close();
  ipFile.Close();
  EXPECT_EQ(test::ReadFile(Path("ns.txt")), "nsrm.test,ns1.host.test\r\n");
  EXPECT_EQ(test::ReadFile(Path("mx.txt")), "other.test,mail.elsewhere.test\r\n");
  EXPECT_EQ(test::ReadFile(Path("ip.txt")), "good.test,127.0.22.10\r\n");
  // Each list matched exactly one domain, so each set holds only that domain.
  ASSERT_EQ(nsSet.size(), 1u);
  EXPECT_EQ(nsSet.String(0), "nsrm.test");
  EXPECT_EQ(mxSet.String(0), "other.test");
  EXPECT_EQ(ipSet.String(0), "good.test");
}

// missing.test gets a name-does-not-exist answer from the first server. Over four checks, with two
// retries allowed, the silent second server must receive nothing, neither as a fallback nor on a
// repeated check.
TEST_F(DomainCheckerNetTest, ANameThatDoesNotExistIsNotAskedAgain) {
  test::TSilentUdpServer silent("127.0.22.2");
  params_.DnsServers = {Ip(kDns), Ip("127.0.22.2")};
  params_.DnsRetries = 2;
  for (int i = 0; i < 4; ++i) ExpectVerdict("missing.test", TDomainVerdict::Bad, "");
  EXPECT_EQ(silent.ReceivedCount(), 0);
}

// In AMode the domain's A records are listed. good.test has only an MX record, so it is Bad with
// nothing resolved.
TEST_F(DomainCheckerNetTest, ARecordsModeListsTheAddresses) {
  params_.AMode = true;
  ExpectVerdict("mx.good.test", TDomainVerdict::Good, "127.0.22.10");
  ExpectVerdict("good.test", TDomainVerdict::Bad, "");
}

// The first loop sets UseTable but no Table. It tries a keep of "US" with no exclude, then an
// exclude of "US" with no keep, and both give Bad.
TEST_F(DomainCheckerNetTest, CountryByTable) {
  params_.UseTable = true;
  // No table (no file, or no line of the country): no address can pass either way.
  for (const char* keep : {"US", ""}) {
    params_.KeepCountry = keep;
    params_.ExcludeCountry = *keep ? "" : "US";
    ExpectVerdict("good.test", TDomainVerdict::Bad, "mx.good.test");
  }
  test::WriteFile(Path("ip2cntrs.txt"), "127.0.22.0,127.0.22.10,US\r\n127.0.22.12,127.0.22.12,DE\r\n");
  const auto table = LoadIpCountryTable(Path("ip2cntrs.txt"), "US");
  ASSERT_TRUE(table);
  params_.Table = table.get();
  params_.KeepCountry = "US";
  params_.ExcludeCountry = "";
  ExpectVerdict("good.test", TDomainVerdict::Good, "mx.good.test");
  ExpectVerdict("dash.test", TDomainVerdict::Bad, "mx.dash.test");
  params_.KeepCountry = "";
  params_.ExcludeCountry = "US";
  ExpectVerdict("good.test", TDomainVerdict::Bad, "mx.good.test");
  ExpectVerdict("dash.test", TDomainVerdict::Good, "mx.dash.test");
}

TEST_F(DomainCheckerNetTest, CountryByWhois) {
  std::vector<std::string> asked;
  // asked is filled on the responder's thread and read on the test's, so both sides take this
  // lock.
  std::mutex lock;
  test::TTcpResponder whois("127.0.22.20", 43, [&](int fd, uint32_t) {
    const std::string request = test::ReceiveText(fd);
    {
      const std::lock_guard guard(lock);
      asked.push_back(request);
    }
    test::SendText(fd,
                   request == "127.0.22.10\r\n" ? "% test registry\r\ncountry:   us\r\n" : "Country: DE\r\n");
  });
  params_.UseWhois = true;
  params_.WhoisServer = "127.0.22.20";
  params_.KeepCountry = "US";
  ExpectVerdict("good.test", TDomainVerdict::Good, "mx.good.test");
  ExpectVerdict("dash.test", TDomainVerdict::Bad, "mx.dash.test");
  params_.KeepCountry = "us";  // compared as entered: only an upper-case code can match
  ExpectVerdict("good.test", TDomainVerdict::Bad, "mx.good.test");
  params_.KeepCountry = "";
  params_.ExcludeCountry = "US";
  ExpectVerdict("good.test", TDomainVerdict::Bad, "mx.good.test");
  ExpectVerdict("dash.test", TDomainVerdict::Good, "mx.dash.test");
  // Each request is the bare address followed by CRLF, and the first one is for good.test's host.
  const std::lock_guard guard(lock);
  EXPECT_EQ(asked.front(), "127.0.22.10\r\n");
}

}  // namespace
}  // namespace brenvik
