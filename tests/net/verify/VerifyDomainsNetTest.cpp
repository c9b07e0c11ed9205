// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Verify Domains action against dnsmasq on 127.0.22.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "engine/runtime/Errors.h"
#include "net/LoopbackDns.h"
#include "netverify/actions/DomainCheckPass.h"
#include "support/EngineTest.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ReadFile;
using test::WriteFile;

// The zone has three domains sharing mx.shared3.test and two sharing mx.shared2.test, one written
// in upper case, plus good.test. Checks run on three threads against the one dnsmasq.
class VerifyDomainsNetTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    dns_ = std::make_unique<test::TDnsmasq>(
        "127.0.22.1", std::vector<std::string>{
                          "--mx-host=good.test,mx.good.test,10", "--mx-host=g3a.test,mx.shared3.test,10",
                          "--mx-host=g3b.test,mx.shared3.test,10", "--mx-host=g3c.test,mx.shared3.test,10",
                          "--mx-host=g2a.test,mx.shared2.test,10", "--mx-host=g2b.test,MX.Shared2.test,10"});
    settings().DnsServers = {"127.0.22.1"};
    settings().Threads = 3;
    settings().DnsTimeoutMs = 2000;
  }
  TVerifyDomainsSettings& settings() { return engine_.VerifyDomain; }
  // Writes the input file and adds it to the engine's input list.
  void Input(const std::string& name, const std::string& text) {
    WriteFile(Path(name), text);
    engine_.InputFiles.push_back({Path(name), false});
  }
  // Every run that is meant to finish must end with the completed message and leave TEMP empty.
  void Run() {
    engine_.VerifyDomains(nullptr, nullptr);
    EXPECT_EQ(engine_.Process->Message, "Verify Domains:\r\nProcess completed.");
    EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
  }

  std::unique_ptr<test::TDnsmasq> dns_;
};

TEST_F(VerifyDomainsNetTest, DomainsOfAddressesAreCheckedOnce) {
  Input("a.txt",
        Crlf({"first@second@good.test", "user@missing.test", "no address here", "x@good.test,Name"}));
  Input("b.txt", Crlf({"y@missing.test", "z@g2a.test"}));
  settings().GoodFile = Path("good.txt");
  settings().BadFile = Path("bad.txt");
  Run();
  EXPECT_EQ(ReadFile(Path("good.txt")), Crlf({"g2a.test", "good.test"}));
  EXPECT_EQ(ReadFile(Path("bad.txt")), Crlf({"missing.test"}));
}

TEST_F(VerifyDomainsNetTest, DomainListLinesAreCheckedAndWrittenByTheirDomain) {
  Input("d.txt", Crlf({"good.test,some extra text", "missing.test\tmore", "good.test"}));
  settings().VerifyEmails = false;
  settings().SaveResolved = true;
  settings().GoodFile = Path("good.txt");
  settings().BadFile = Path("bad.txt");
  WriteFile(Path("good.txt"), "previous\r\n");
  Run();
  EXPECT_EQ(ReadFile(Path("good.txt")), Crlf({"good.test,mx.good.test"}));
  EXPECT_EQ(ReadFile(Path("good.bak")), "previous\r\n");
  EXPECT_EQ(ReadFile(Path("bad.txt")), Crlf({"missing.test"}));
}

// With no good or bad file set, only the input and the fixture's own directories are left.
TEST_F(VerifyDomainsNetTest, WithoutResultFilesEveryDomainIsStillCheckedAndNothingIsLeft) {
  Input("d.txt", Crlf({"good.test", "missing.test"}));
  settings().VerifyEmails = false;
  Run();
  EXPECT_EQ(test::ListDir(Dir()),
            (std::vector<std::string>{"TEMP", "cache", "config", "d.txt", "program", "work"}));
}

// The lines of `text` in byte order (threads write in no fixed order).
std::vector<std::string> SortedLines(const std::string& text) {
  // Lines are taken between CRLF pairs, so the text must end with CRLF, as every result file here
  // does.
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// DupMXCount 2 writes only groups of exactly two domains with the same list. The shared2 pair
// qualifies; the shared3 trio does not.
TEST_F(VerifyDomainsNetTest, SameMXGroupsOfExactlyNDomains) {
  Input("d.txt", Crlf({"g3a.test", "g2a.test", "good.test", "g3b.test", "g2b.test", "g3c.test"}));
  settings().VerifyEmails = false;
  settings().SaveResolved = true;
  settings().GoodFile = Path("good.txt");
  settings().DupMXCount = 2;
  settings().DupMXFile = Path("dupmx.txt");
  Run();
  // g2b's host differs only in letter case: resolved lists are lower-cased for the comparison.
  EXPECT_EQ(SortedLines(ReadFile(Path("dupmx.txt"))),
            (std::vector<std::string>{"g2a.test,mx.shared2.test", "g2b.test,mx.shared2.test"}));
  // The good file is ordered by resolved list.
  const std::vector<std::string> good = SortedLines(ReadFile(Path("good.txt")));
  ASSERT_EQ(good.size(), 6u);
  const std::string text = ReadFile(Path("good.txt"));
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "good.test,mx.good.test");
  EXPECT_LT(text.find("mx.shared2.test"), text.find("mx.shared3.test"));
  // No shared2 line comes after the first g3a line, so the whole shared2 group precedes the
  // shared3 group.
  EXPECT_EQ(text.find("mx.shared2.test", text.find("g3a")), std::string::npos);
}

TEST_F(VerifyDomainsNetTest, SameMXRemovalTakesTheDomainsSharingAListedDomainsHosts) {
  Input("d.txt", Crlf({"g3a.test", "g2a.test", "good.test", "g2b.test"}));
  WriteFile(Path("samemx.txt"), Crlf({"g3b.test"}));
  settings().VerifyEmails = false;
  settings().SaveResolved = true;
  settings().GoodFile = Path("good.txt");
  // The list of domains, the file for removed domains and, left empty here, the file for removed
  // addresses.
  settings().SameMX = {Path("samemx.txt"), Path("removed.txt"), {}};
  Run();
  EXPECT_EQ(SortedLines(ReadFile(Path("good.txt"))),
            (std::vector<std::string>{"g2a.test,mx.shared2.test", "g2b.test,mx.shared2.test",
                                      "good.test,mx.good.test"}));
  EXPECT_EQ(ReadFile(Path("removed.txt")), Crlf({"g3a.test,mx.shared3.test"}));
  EXPECT_EQ(ReadFile(Path("samemx.txt")), Crlf({"g3b.test"}));
}

// sub.good.test has no MX record in the zone, so its address is dropped. SaveResolvedEmail appends
// the hosts after whatever else the line holds, and the old output is kept as out.bak.
TEST_F(VerifyDomainsNetTest, EmailModeKeepsTheAddressesOfGoodDomains) {
  Input("a.txt", Crlf({"one@good.test", "two@missing.test", "three@sub.good.test", "four@good.test,Four"}));
  engine_.OutputFile = Path("out.txt");
  settings().SaveResolved = true;
  settings().SaveResolvedEmail = true;
  WriteFile(Path("out.txt"), "previous\r\n");
  Run();
  EXPECT_EQ(ReadFile(Path("out.txt")),
            Crlf({"one@good.test,mx.good.test", "four@good.test,Four,mx.good.test"}));
  EXPECT_EQ(ReadFile(Path("out.bak")), "previous\r\n");
}

// Both g3a.test addresses go to the removed-addresses file without any hosts appended, since
// SaveResolvedEmail is not set here.
TEST_F(VerifyDomainsNetTest, SameMXRemovalWithOnlyARemovedAddressesFile) {
  Input("a.txt", Crlf({"a@g3a.test", "b@g2a.test", "c@good.test", "d@g3a.test"}));
  WriteFile(Path("samemx.txt"), Crlf({"g3b.test"}));
  engine_.OutputFile = Path("out.txt");
  settings().SaveResolved = true;
  settings().SameMX = {Path("samemx.txt"), {}, Path("removed-emails.txt")};
  Run();
  EXPECT_EQ(ReadFile(Path("out.txt")), Crlf({"b@g2a.test", "c@good.test"}));
  EXPECT_EQ(ReadFile(Path("removed-emails.txt")), Crlf({"a@g3a.test", "d@g3a.test"}));
}

// The stop comes once the silent server has received a query, so the check is under way. No good
// file is created, the old bad file stays as it was, and no backup appears.
TEST_F(VerifyDomainsNetTest, AStopDuringTheCheckLeavesNoGoodOrBadFile) {
  test::TSilentUdpServer silent("127.0.22.2");
  Input("d.txt", Crlf({"good.test", "a.test", "b.test", "c.test"}));
  settings().VerifyEmails = false;
  settings().DnsServers = {"127.0.22.2"};
  settings().DnsTimeoutMs = 600000;  // only the stop can end these queries within the test's time
  settings().GoodFile = Path("good.txt");
  settings().BadFile = Path("bad.txt");
  WriteFile(Path("bad.txt"), "kept\r\n");
  std::thread terminator([this, &silent] {
    while (silent.ReceivedCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine_.Terminate();
  });
  engine_.VerifyDomains(nullptr, nullptr);
  terminator.join();
  EXPECT_EQ(engine_.Process->Message, "Verify Domains:\r\nProcess terminated.");
  EXPECT_FALSE(FileExists(Path("good.txt")));
  EXPECT_EQ(ReadFile(Path("bad.txt")), "kept\r\n");
  EXPECT_FALSE(FileExists(Path("bad.bak")));
  EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
}

// A server entry that is not an address makes the action throw, report failure and still leave
// TEMP empty.
TEST_F(VerifyDomainsNetTest, NoDnsServerRefusesTheCheck) {
  Input("d.txt", Crlf({"good.test"}));
  settings().VerifyEmails = false;
  settings().DnsServers = {"not an address"};
  EXPECT_THROW(engine_.VerifyDomains(nullptr, nullptr), EBrenvikError);
  EXPECT_EQ(engine_.Process->Message, "Verify Domains:\r\nProcess failed.");
  EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
}

}  // namespace
}  // namespace brenvik
