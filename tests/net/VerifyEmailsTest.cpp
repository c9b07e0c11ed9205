// SPDX-License-Identifier: GPL-3.0-or-later
// The Verify Emails action end to end: engine, the loaded extension library, dnsmasq for the MX
// records and Postfix / smtp-sink as mail servers on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "net/LoopbackSmtp.h"
#include "net/VerifyEmailsFixture.h"

namespace brenvik {
namespace {

constexpr const char* kDns = "127.0.20.63";
constexpr const char* kPostfix = "127.0.20.35";  // a.test: alice and carol exist
constexpr const char* kSink = "127.0.20.36";     // sink.test: answers RCPT TO after a second

class VerifyEmailsTest : public test::TVerifyEmailsTest {
 protected:
  void SetUp() override {
    TVerifyEmailsTest::SetUp();
    SetUpRun(kDns, {"--mx-host=a.test," + std::string(kPostfix) + ",10",
                    "--mx-host=sink.test," + std::string(kSink) + ",10"});
  }

  std::unique_ptr<test::TPostfix> StartPostfix() {
    return std::make_unique<test::TPostfix>(kPostfix, Path("postfix"),
                                            std::vector<std::string>{"alice@a.test", "carol@a.test"});
  }

  // The checks in flight, followed through the SMTP trace: a check starts with its MX lookup
  // and ends with the answer to its RCPT TO.
  void OnLog(const std::string& line) override {
    if (line.find("] MX lookup (") != std::string::npos) maxInFlight = std::max(maxInFlight, ++inFlight);
    if (line.find("] RCPT TO [") != std::string::npos) {
      --inFlight;
      ++rcptAnswers;
      if (rcptAnswers == stopAfter) engine_.Terminate();
    }
  }

  int inFlight = 0, maxInFlight = 0, rcptAnswers = 0, stopAfter = -1;
};

TEST_F(VerifyEmailsTest, GoodAndFailedLinesWithReasons) {
  auto postfix = StartPostfix();
  Inputs({"alice@a.test,Alice\r\nbob@a.test,Bob\ncarol@a.test\r\n"});
  test::WriteFile(Path("good.txt"), "previous\r\n");
  engine_.RemoveBackupFiles = false;
  engine_.Verify.OutFailReason = true;
  engine_.VerifyEmails(nullptr, nullptr);

  EXPECT_EQ(test::ReadFile(Path("good.txt")), "alice@a.test,Alice\r\ncarol@a.test\r\n");
  EXPECT_EQ(test::ReadFile(Path("good.bak")), "previous\r\n");
  EXPECT_EQ(
      test::ReadFile(Path("failed.txt")),
      "bob@a.test,Bob,ERROR-4,550 5.1.1 <bob@a.test>: Recipient address rejected: User unknown in relay "
      "recipient table\r\n");
  EXPECT_TRUE(Logged("Process completed."));
  EXPECT_TRUE(Logged("SMTP sessions: 0"));
  EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
}

TEST_F(VerifyEmailsTest, ParallelSessionsLimitTheChecksInFlight) {
  test::TSmtpSink sink(kSink, {"-W", "rcpt:1"});
  Inputs({"a@sink.test\nb@sink.test\nc@sink.test\n"});
  engine_.Verify.OutSMTPLog = true;
  engine_.Verify.ParallelSessions = 1;
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(rcptAnswers, 3);
  EXPECT_EQ(maxInFlight, 1);  // each check waited for the one before
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "a@sink.test\r\nb@sink.test\r\nc@sink.test\r\n");

  // The same lines with three sessions run side by side.
  maxInFlight = rcptAnswers = 0;
  engine_.Verify.ParallelSessions = 3;
  engine_.VerifyEmails(nullptr, nullptr);
  EXPECT_EQ(rcptAnswers, 3);
  EXPECT_EQ(maxInFlight, 3);
}

TEST_F(VerifyEmailsTest, SourceNumberInOutputNames) {
  auto postfix = StartPostfix();
  Inputs({"alice@a.test,1\n", "bob@a.test,2\ncarol@a.test,2\n", "nobody@a.test,3\n"});
  engine_.OutputFile = Path("good{srcnum}.txt");
  engine_.VerifyEmails(nullptr, nullptr);

  EXPECT_EQ(test::ReadFile(Path("good1.txt")), "alice@a.test,1\r\n");
  EXPECT_EQ(test::ReadFile(Path("good2.txt")), "carol@a.test,2\r\n");
  EXPECT_EQ(test::ReadFile(Path("good3.txt")), "");
  // A name without the tag collects the lines of every input.
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), "bob@a.test,2\r\nnobody@a.test,3\r\n");
  EXPECT_TRUE(Logged("Process completed."));
}

TEST_F(VerifyEmailsTest, StopKeepsThePreviousOutput) {
  test::TSmtpSink sink(kSink, {"-W", "rcpt:1"});
  Inputs({"a@sink.test\nb@sink.test\nc@sink.test\nd@sink.test\ne@sink.test\n"});
  test::WriteFile(Path("good.txt"), "previous\r\n");
  engine_.Verify.OutSMTPLog = true;
  stopAfter = 1;
  engine_.VerifyEmails(nullptr, nullptr);

  EXPECT_TRUE(Logged("Process terminated."));
  EXPECT_LT(rcptAnswers, 5);  // the lines after the stop were never checked
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("good.bak")));
  EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
  const auto files = test::ListDir(Dir());
  EXPECT_EQ(std::count_if(files.begin(), files.end(),
                          [](const std::string& name) { return name.find("good") == 0; }),
            1);
}

TEST_F(VerifyEmailsTest, MissingExtension) {
  Inputs({"alice@a.test\n"});
  test::WriteFile(Path("good.txt"), "previous\r\n");
  TExtensionHost unloaded;
  engine_.Karu = std::make_unique<TKaruBridge>(engine_, unloaded);
  engine_.VerifyEmails(nullptr, nullptr);

  EXPECT_TRUE(Logged("Extension is not loaded."));
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("good.bak")));
  EXPECT_FALSE(std::filesystem::exists(Path("failed.txt")));
}

}  // namespace
}  // namespace brenvik
