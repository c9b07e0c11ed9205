// SPDX-License-Identifier: GPL-3.0-or-later
// Verify Emails on large lists, against real servers on 127.0.25.x: catch-all domains
// (Postfix accepting any mailbox of a domain), greylisting (Postfix with postgrey), the
// sessions per MX host (counted at the server) and block replies, continuing a killed run,
// and the start-up test of port 25.
#include <arpa/inet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/runtime/Errors.h"
#include "net/LoopbackSmtp.h"
#include "net/VerifyEmailsFixture.h"

namespace brenvik {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDns = "127.0.25.63";
constexpr const char* kPostfix = "127.0.25.35";  // a.test: alice and carol exist; catch.test: any mailbox
constexpr const char* kSink = "127.0.25.36";     // sink.test: answers RCPT TO after a second
constexpr const char* kGrey = "127.0.25.37";     // g.test behind postgrey
constexpr const char* kClosed = "127.0.25.40";   // closed.test: nothing listens on port 25

std::string MX(const std::string& domain, const std::string& address) {
  return "--mx-host=" + domain + "," + address + ",10";
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

size_t LineCount(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return static_cast<size_t>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// The most connections to `address`:25 seen established at once, read from the kernel's
// table of the server's sockets while the run goes on.
class TConnectionCounter {
 public:
  explicit TConnectionCounter(const std::string& address) {
    in_addr server{};
    inet_pton(AF_INET, address.c_str(), &server);
    server_ = server.s_addr;
    thread_ = std::thread([this] {
      while (!done_) {
        max_ = std::max(max_.load(), Count());
        std::this_thread::sleep_for(5ms);
      }
    });
  }
  ~TConnectionCounter() {
    done_ = true;
    thread_.join();
  }
  int Max() const { return max_; }

 private:
  int Count() const {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // heading
    int count = 0;
    while (std::getline(table, line)) {
      unsigned slot = 0, local = 0, localPort = 0, remote = 0, remotePort = 0, state = 0;
      if (std::sscanf(line.c_str(), " %u: %8X:%4X %8X:%4X %2X", &slot, &local, &localPort, &remote,
                      &remotePort,
                      &state) == 6 &&
          local == server_ && localPort == 25 && state == 1)  // 1: established
        ++count;
    }
    return count;
  }

  uint32_t server_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<int> max_{0};
  std::thread thread_;
};

class VerifyEmailsScaleTest : public test::TVerifyEmailsTest {
 protected:
  void SetUp() override {
    TVerifyEmailsTest::SetUp();
    SetUpRun(kDns, {MX("a.test", kPostfix), MX("catch.test", kPostfix), MX("b.test", kPostfix),
                    MX("sink.test", kSink), MX("g.test", kGrey), MX("closed.test", kClosed)});
  }
  std::unique_ptr<test::TPostfix> StartPostfix(const std::string& extraConfig = {}) {
    return std::make_unique<test::TPostfix>(
        kPostfix, Path("postfix"),
        std::vector<std::string>{"alice@a.test", "carol@a.test", "@catch.test", "alice@b.test",
                                 "carol@b.test"},
        std::string(), extraConfig);
  }
};

TEST_F(VerifyEmailsScaleTest, CatchAllDomainIsProbedOncePerRun) {
  auto postfix = StartPostfix();
  Inputs({"x@catch.test,1\ny@catch.test,2\nalice@a.test\nbob@a.test\nz@catch.test,3\n"});
  engine_.Verify.OutSMTPLog = true;
  engine_.Verify.CatchAllCheck = true;
  engine_.Verify.CatchAllFile = Path("catchall.txt");
  engine_.Verify.ShowRate = true;
  engine_.VerifyEmails(nullptr, nullptr);

  EXPECT_EQ(test::ReadFile(Path("good.txt")), "alice@a.test\r\n");
  EXPECT_EQ(test::ReadFile(Path("catchall.txt")), "x@catch.test,1\r\ny@catch.test,2\r\nz@catch.test,3\r\n");
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), "bob@a.test\r\n");
  EXPECT_EQ(LoggedCount("Catch-all (catch.test): yes"), 1);
  EXPECT_EQ(LoggedCount("Catch-all (a.test): no"), 1);
  EXPECT_EQ(LoggedCount("Catch-all ("), 2);
  EXPECT_TRUE(Logged("checks/s, time left "));
  EXPECT_TRUE(Logged("Process completed."));

  // A new run learns again. Three checks at once: while the first address of catch.test
  // probes, the others wait for its answer instead of probing too. Without a file of their
  // own, catch-all lines go with the good ones, marked by their reason.
  log.clear();
  engine_.Verify.CatchAllFile.clear();
  engine_.Verify.OutFailReason = true;
  engine_.Verify.ParallelSessions = 3;
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(
      SortedLines(test::ReadFile(Path("good.txt"))),
      SortedLines("alice@a.test\r\nx@catch.test,1,ERROR-7,catch-all\r\ny@catch.test,2,ERROR-7,catch-all\r\n"
                  "z@catch.test,3,ERROR-7,catch-all\r\n"));
  EXPECT_EQ(LoggedCount("Catch-all (catch.test)"), 1);
}

TEST_F(VerifyEmailsScaleTest, GreylistedLinesAreRetriedWithinTheRun) {
  test::TPostgrey postgrey(kGrey, 10023, Path("postgrey"), 1);
  test::TPostfix postfix(
      kGrey, Path("postfix"), {"alice@g.test", "carol@g.test", "dave@g.test"}, std::string(),
      "smtpd_recipient_restrictions = check_policy_service inet:" + std::string(kGrey) + ":10023\n");
  // Without retries the greylisting answer is the final one.
  Inputs({"carol@g.test\n"});
  engine_.Verify.OutFailReason = true;
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "");
  EXPECT_NE(test::ReadFile(Path("failed.txt")).find("carol@g.test,ERROR-4,450 4.2.0"), std::string::npos);

  // With retries each line is tried again after the delay and passes.
  log.clear();
  Inputs({"alice@g.test\ndave@g.test\n"});
  engine_.Verify.OutSMTPLog = true;
  engine_.Verify.RetryTemporary = true;
  engine_.Verify.RetryDelay = 2;  // postgrey lets a retry pass after a second
  engine_.Verify.ParallelSessions = 2;
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(SortedLines(test::ReadFile(Path("good.txt"))), SortedLines("alice@g.test\r\ndave@g.test\r\n"));
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), "");
  EXPECT_EQ(LoggedCount("Temporary failure, retry 1 of 3 in 2 s: 450"), 2);
  EXPECT_FALSE(Logged("retry 2 of 3"));
  EXPECT_TRUE(Logged("Process completed."));
}

TEST_F(VerifyEmailsScaleTest, SessionsPerMXStayWithinTheLimit) {
  test::TSmtpSink sink(kSink, {"-W", "rcpt:1"});
  Inputs({"a@sink.test\nb@sink.test\nc@sink.test\nd@sink.test\ne@sink.test\nf@sink.test\n"});
  engine_.Verify.ParallelSessions = 6;
  engine_.Verify.LimitPerMX = true;
  engine_.Verify.MXSessions = 2;
  std::optional<TConnectionCounter> counter(kSink);
  engine_.VerifyEmails(nullptr, nullptr);
  const int seen = counter->Max();
  counter.reset();

  EXPECT_EQ(seen, 2);  // reached, never passed
  EXPECT_EQ(
      SortedLines(test::ReadFile(Path("good.txt"))),
      SortedLines(
          "a@sink.test\r\nb@sink.test\r\nc@sink.test\r\nd@sink.test\r\ne@sink.test\r\nf@sink.test\r\n"));
  EXPECT_TRUE(Logged("Process completed."));
}

TEST_F(VerifyEmailsScaleTest, BlockReplyPausesTheMX) {
  test::WriteFile(Path("access"), "blocked@b.test REJECT Too many connections from your host\n");
  auto postfix = StartPostfix("smtpd_recipient_restrictions = check_recipient_access texthash:" +
                              Path("access").string() + ", permit_auth_destination, reject\n");
  Inputs({"blocked@b.test\nalice@b.test\ncarol@b.test\n"});
  engine_.Verify.OutSMTPLog = true;
  engine_.Verify.LimitPerMX = true;
  engine_.Verify.BlockPause = 2;
  std::chrono::steady_clock::time_point paused, resumed;
  engine_.Process->OnLog = [&](TMLProcess&, const std::string& line) {
    log.push_back(line);
    if (line.find("MX " + std::string(kPostfix) + " paused for 2 s after: 554 5.7.1") != std::string::npos)
      paused = std::chrono::steady_clock::now();
    if (line.find("[alice@b.test] CONNECT") != std::string::npos) resumed = std::chrono::steady_clock::now();
  };
  engine_.VerifyEmails(nullptr, nullptr);

  ASSERT_NE(paused, std::chrono::steady_clock::time_point());
  ASSERT_NE(resumed, std::chrono::steady_clock::time_point());
  EXPECT_GE(resumed - paused, 1900ms);  // no session to the host while it rests
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "alice@b.test\r\ncarol@b.test\r\n");
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), "blocked@b.test\r\n");
  EXPECT_EQ(LoggedCount(" paused for "), 1);
}

TEST_F(VerifyEmailsScaleTest, ContinuedRunAfterAKillEndsLikeAnUninterruptedOne) {
  auto postfix = StartPostfix();
  test::TSmtpSink sink(kSink, {"-W", "rcpt:1"});
  const std::string input =
      "alice@a.test\ns1@sink.test\nbob@a.test\ns2@sink.test\ncarol@a.test,x\ns3@sink.test\ndave@a.test\ns4@"
      "sink.test\n";
  Inputs({input});
  engine_.Verify.OutFailReason = true;

  // The reference: one run from start to end.
  engine_.VerifyEmails(nullptr, nullptr);
  const std::string good = test::ReadFile(Path("good.txt"));
  const std::string failed = test::ReadFile(Path("failed.txt"));
  ASSERT_EQ(
      good,
      "alice@a.test\r\ns1@sink.test\r\ns2@sink.test\r\ncarol@a.test,x\r\ns3@sink.test\r\ns4@sink.test\r\n");
  std::filesystem::remove(Path("good.txt"));
  std::filesystem::remove(Path("failed.txt"));

  // A continued run killed halfway, in a process of its own.
  engine_.Verify.ContinuePrevious = true;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine_.VerifyEmails(nullptr, nullptr);
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int status = 0;
  while (LineCount(Path("good.txt")) + LineCount(Path("failed.txt")) < 3 &&
         waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const size_t decided = LineCount(Path("good.txt")) + LineCount(Path("failed.txt"));
  ASSERT_LT(decided, 8u);

  // Continued: only the lines not decided yet are checked.
  engine_.Verify.OutSMTPLog = true;
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(test::ReadFile(Path("good.txt")), good);
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), failed);
  EXPECT_EQ(static_cast<size_t>(LoggedCount("] RCPT TO [")), 8 - decided);
  EXPECT_TRUE(Logged("Process completed."));
}

TEST_F(VerifyEmailsScaleTest, SelfCheckStopsBeforeTheFirstLineWhenPort25IsClosed) {
  Inputs({"name,address\na@closed.test\nb@closed.test\n"});
  test::WriteFile(Path("good.txt"), "previous\r\n");
  engine_.Verify.OutSMTPLog = true;
  engine_.Verify.SelfCheck = true;
  try {
    engine_.VerifyEmails(nullptr, nullptr);
    ADD_FAILURE() << "the run went on";
  } catch (const EBrenvikError& error) {
    EXPECT_NE(std::string(error.what()).find("Port 25 self-check: cannot connect to 127.0.25.40 port 25 ("),
              std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(Logged("MX lookup ("));
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("failed.txt")));

  // A test host that answers lets the run go on.
  test::TSmtpSink sink(kSink, {});
  Inputs({"a@sink.test\n"});
  engine_.Verify.SelfCheckHost = std::string(kSink) + ":25";
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "a@sink.test\r\n");
}

}  // namespace
}  // namespace brenvik
