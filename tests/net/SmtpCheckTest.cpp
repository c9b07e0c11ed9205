// SPDX-License-Identifier: GPL-3.0-or-later
// Mailbox checks of the extension (StartEmailCheck) against real servers on loopback: dnsmasq
// for the MX records, Postfix and smtp-sink as mail servers, microsocks as SOCKS5 proxy.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>

#include "extension/KaruExtImpl.h"
#include "net/LoopbackDns.h"
#include "net/LoopbackSmtp.h"
#include "net/ServerProcess.h"
#include "support/KaruTestHost.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using namespace std::chrono_literals;
using test::TDnsmasq;
using test::TExtensionDriver;
using test::TKaruTestHost;
using test::TPostfix;
using test::TSmtpSink;
using test::TSocksServer;

constexpr const char* kDns = "127.0.20.53";
constexpr const char* kPostfix = "127.0.20.25";  // a.test: alice and carol exist
constexpr const char* kSink = "127.0.20.26";     // sink.test
constexpr const char* kStalled = "127.0.20.27";  // stalled.test: never completes a connection
constexpr const char* kProxied = "127.0.20.28";  // p.test: talks only to the proxies' source address
constexpr const char* kProxySource = "127.0.20.41";

// A listening socket whose queue is full: further connections are never completed.
class TUnacceptingServer {
 public:
  explicit TUnacceptingServer(const std::string& address) {
    const sockaddr_in sa = test::LoopbackAddress(address, 25);
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || listen(fd_, 0) != 0)
      throw std::runtime_error("cannot listen on " + address);
    for (int& filler : fillers_) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    }
    usleep(200000);  // the fillers' handshakes complete and fill the queue
  }
  ~TUnacceptingServer() {
    for (int filler : fillers_) close(filler);
    close(fd_);
  }

 private:
  int fd_ = -1;
  int fillers_[3] = {-1, -1, -1};
};

class SmtpCheckTest : public test::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    dns.emplace(kDns, std::vector<std::string>{
                          "--mx-host=a.test," + std::string(kPostfix) + ",10",
                          "--mx-host=sink.test," + std::string(kSink) + ",10",
                          "--mx-host=stalled.test," + std::string(kStalled) + ",10",
                          "--mx-host=p.test," + std::string(kProxied) + ",10",
                          "--address=/nomx.test/127.0.20.99",
                      });
    ext.Set("DNSRequest.Servers", std::string(kDns) + "\r\n");
    ext.Set("SMTPRequest.FromAddresses", "checker@from.test\r\n");
    ext.Set("SMTPRequest.OutSMTPLog", "1");
    // Generous limits: Postfix starts a process or two for a session, slowly on a busy machine.
    ext.Set("SMTPRequest.TimeoutConnect", "20");
    ext.Set("SMTPRequest.TimeoutIdle", "20");
    ext->BeginSource(u"emails.txt");
  }

  // Starts a check for every line and pumps until all have reported.
  void Check(const std::vector<std::string>& lines) {
    for (const auto& line : lines) EXPECT_EQ(ext.StartEmailCheck(line), 0) << line;
    ASSERT_TRUE(ext.PumpUntilIdle(60s));
  }
  std::map<std::string, int32_t> Results() const {
    std::map<std::string, int32_t> results;
    for (const auto& completion : host.Completions) results[completion.Line] = completion.Code;
    return results;
  }
  bool Logged(const std::string& line) const {
    return std::find(host.Logs.begin(), host.Logs.end(), line) != host.Logs.end();
  }
  size_t CountLogged(const std::string& part) const {
    return std::count_if(host.Logs.begin(), host.Logs.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
  std::unique_ptr<TPostfix> StartPostfix(const std::string& onlyClient = {}) {
    return std::make_unique<TPostfix>(
        onlyClient.empty() ? kPostfix : kProxied, Path("postfix"),
        std::vector<std::string>{"alice@a.test", "carol@a.test", "alice@p.test"}, onlyClient);
  }

  std::optional<TDnsmasq> dns;
  TKaruTestHost host;
  TExtensionDriver ext{TKaruExtImpl::Create(&host)};
};

TEST_F(SmtpCheckTest, AcceptedAndRejectedMailboxes) {
  auto postfix = StartPostfix();
  ext.Set("SMTPRequest.OutFailReason", "1");
  Check({"alice@a.test,Alice", "bob@a.test,Bob", "x@nomx.test"});

  const std::string refused =
      "550 5.1.1 <bob@a.test>: Recipient address rejected: User unknown in relay recipient table";
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"alice@a.test,Alice", 0},
                                                       {"bob@a.test,Bob,ERROR-4," + refused, -4},
                                                       {"x@nomx.test,ERROR-1,Unknown error", -1}}));
  // The dialogue and its trace.
  EXPECT_TRUE(Logged("[alice@a.test] MX lookup (a.test): " + std::string(kPostfix)));
  EXPECT_EQ(CountLogged("[alice@a.test] CONNECT [" + std::string(kPostfix) + "]: 220 mx.test ESMTP"), 1u);
  EXPECT_TRUE(Logged("[alice@a.test] >> MAIL FROM:<checker@from.test>"));
  EXPECT_TRUE(Logged("[alice@a.test] << 250 2.1.0 Ok"));
  EXPECT_TRUE(Logged("[alice@a.test] MAIL FROM [checker@from.test]: 250 2.1.0 Ok"));
  EXPECT_TRUE(Logged("[alice@a.test] RCPT TO [alice@a.test]: 250 2.1.5 Ok"));
  EXPECT_TRUE(Logged("[bob@a.test] RCPT TO [bob@a.test]: ERROR 550"));
  EXPECT_TRUE(Logged("[x@nomx.test] MX lookup (nomx.test): Empty"));
  EXPECT_EQ(CountLogged(">> QUIT"), 0u);  // Quit is off by default
  EXPECT_EQ(CountLogged(">> RCPT TO"), 2u);
}

TEST_F(SmtpCheckTest, NoMailboxExpressionAndQuit) {
  auto postfix = StartPostfix();
  ext.Set("SMTPRequest.NoMailboxExpressions", "USER UNKNOWN\r\n");  // matched without letter case
  ext.Set("SMTPRequest.Quit", "1");
  Check({"bob@a.test", "carol@a.test"});
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"bob@a.test", -5}, {"carol@a.test", 0}}));
  // QUIT follows only an accepted recipient and leaves its result as it was.
  EXPECT_TRUE(Logged("[carol@a.test] >> QUIT"));
  EXPECT_TRUE(Logged("[carol@a.test] QUIT: 221 2.0.0 Bye"));
  EXPECT_FALSE(Logged("[bob@a.test] >> QUIT"));
}

TEST_F(SmtpCheckTest, MailFromRefusedEndsBeforeRcpt) {
  TSmtpSink sink(kSink, {"-f", "mail", "-B", "550 5.7.1 Sender refused"});
  ext.Set("SMTPRequest.OutFailReason", "1");
  Check({"someone@sink.test"});
  EXPECT_EQ(Results(),
            (std::map<std::string, int32_t>{{"someone@sink.test,ERROR+550,550 5.7.1 Sender refused", 550}}));
  EXPECT_TRUE(Logged("[someone@sink.test] MAIL FROM [checker@from.test]: ERROR 550"));
  EXPECT_EQ(CountLogged("RCPT TO"), 0u);
}

TEST_F(SmtpCheckTest, ConnectAndIdleTimeouts) {
  TUnacceptingServer stalled(kStalled);
  TSmtpSink sink(kSink, {"-W", "rcpt:5"});
  ext.Set("SMTPRequest.TimeoutConnect", "1");
  ext.Set("SMTPRequest.TimeoutIdle", "1");
  ext.Set("SMTPRequest.OutFailReason", "1");
  Check({"a@stalled.test", "b@sink.test"});
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"a@stalled.test,ERROR+10060,Connect timeout", 10060},
                                                       {"b@sink.test,ERROR+10060,Idle timeout", 10060}}));
  EXPECT_TRUE(Logged("[a@stalled.test] Connect timeout"));
  EXPECT_TRUE(Logged("[b@sink.test] Idle timeout"));
  EXPECT_TRUE(Logged("[b@sink.test] >> RCPT TO:<b@sink.test>"));
}

TEST_F(SmtpCheckTest, WholeCheckTimeLimit) {
  TSmtpSink sink(kSink, {"-W", "rcpt:5"});
  ext.Set("SMTPRequest.TimeoutIdle", "0");  // no socket limit: only the sweep ends the check
  ext.Set("SMTPRequest.TimeoutCheck", "1");
  Check({"slow@sink.test"});
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"slow@sink.test", -6}}));
  EXPECT_EQ(host.Errors, (std::vector<std::string>{"Timed out"}));
}

TEST_F(SmtpCheckTest, BadAndMissingSenders) {
  auto postfix = StartPostfix();
  ext.Set("SMTPRequest.OutFailReason", "1");
  ext.Set("SMTPRequest.FromAddresses", "no-at-sign\r\n");
  Check({"alice@a.test"});
  ext.Set("SMTPRequest.FromAddresses", "");
  Check({"carol@a.test"});
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"alice@a.test,ERROR-3,Bad from address.", -3},
                                                       {"carol@a.test,ERROR-3,Bad from address.", -3}}));
  EXPECT_EQ(host.Errors, (std::vector<std::string>{"Bad from address.", "Bad from address."}));
  EXPECT_EQ(CountLogged("CONNECT"), 0u);
}

TEST_F(SmtpCheckTest, SenderRotationAndGreetings) {
  auto postfix = StartPostfix();
  ext.Set("SMTPRequest.FromAddresses", "first@one.test\r\nsecond@two.test:custom.test\r\n");
  ext.Set("SMTPRequest.HeloType", "heloFromDomain");
  Check({"alice@a.test"});
  Check({"carol@a.test"});
  EXPECT_TRUE(Logged("[alice@a.test] >> HELO one.test"));
  EXPECT_TRUE(Logged("[alice@a.test] >> MAIL FROM:<first@one.test>"));
  EXPECT_TRUE(Logged("[carol@a.test] >> HELO custom.test"));
  EXPECT_TRUE(Logged("[carol@a.test] >> MAIL FROM:<second@two.test>"));

  // An IP greeting names the connection's own local address.
  ext.Set("SMTPRequest.HeloType", "ehloIP");
  Check({"alice@a.test"});
  const std::regex ehloIp(R"(\[alice@a\.test\] >> EHLO \[127\.\d+\.\d+\.\d+\])");
  EXPECT_TRUE(std::any_of(host.Logs.begin(), host.Logs.end(),
                          [&](const std::string& line) { return std::regex_match(line, ehloIp); }));
  EXPECT_EQ(Results().at("alice@a.test"), 0);
}

TEST_F(SmtpCheckTest, WaitReturnsOnceAnEventWasHandled) {
  auto postfix = StartPostfix();
  // Nothing in flight: the wait takes its whole time and changes nothing.
  EXPECT_EQ(ext->AsyncCheckWaitMessages(ext.Checker(), 50), 0);
  ASSERT_EQ(ext.StartEmailCheck("alice@a.test"), 0);
  // Every wait returns after one event of the check (MX answer, connection, each reply), long
  // before its limit: the check is through after a handful of waits.
  constexpr int32_t kLimitMs = 20000;
  int waits = 0;
  const auto begin = std::chrono::steady_clock::now();
  while (!ext->IsIdle() && waits < 50) {
    ext->AsyncCheckWaitMessages(ext.Checker(), kLimitMs);
    ++waits;
  }
  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"alice@a.test", 0}}));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(kLimitMs));
  // Each wait ends once the events at hand are handled (MX answer, greeting, HELO, MAIL FROM,
  // RCPT TO); on a busy machine several may be ready at once, so only more than one wait is sure.
  EXPECT_GE(waits, 2);
}

TEST_F(SmtpCheckTest, Socks5Proxies) {
  // The server talks only to the proxies' source address: a direct check is refused.
  auto postfix = StartPostfix(kProxySource);
  TSocksServer withLogin("127.0.20.40", 1080, kProxySource, "checker", "s3cret");
  TSocksServer open("127.0.20.42", 1080, kProxySource);
  ext.Set("SMTPRequest.LogProxyUsage", "1");

  Check({"alice@p.test,direct"});
  ext.Set("SMTPRequest.SocksProxies", "127.0.20.40:1080:checker:s3cret\r\n127.0.20.42:1080\r\n");
  Check({"alice@p.test,login", "alice@p.test,open"});
  ext.Set("SMTPRequest.SocksProxies", "127.0.20.40:1080:checker:wrong\r\n");
  Check({"alice@p.test,wrong password"});

  EXPECT_EQ(Results(), (std::map<std::string, int32_t>{{"alice@p.test,direct", -4},
                                                       {"alice@p.test,login", 0},
                                                       {"alice@p.test,open", 0},
                                                       {"alice@p.test,wrong password", 20012}}));
  EXPECT_TRUE(Logged("[alice@p.test] Using SOCKS5 proxy 127.0.20.40:1080:checker:***"));
  EXPECT_TRUE(Logged("[alice@p.test] Using SOCKS5 proxy 127.0.20.42:1080"));
  // Neither the proxy log nor the trace ever shows the password.
  EXPECT_EQ(CountLogged("s3cret"), 0u);
  EXPECT_EQ(CountLogged("wrong"), 0u);
}

}  // namespace
}  // namespace brenvik
