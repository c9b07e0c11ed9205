// SPDX-License-Identifier: GPL-3.0-or-later
// System Actions end to end with real commands: comments, quoting without a shell, joined
// output streams, a missing command, a command with much output, and a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/runtime/SystemCommand.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::TTempDirTest;

class SystemActionsTest : public TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    // The options are applied before the console hook is set, and each test then runs with that
    // hook.
    engine_.ApplyOptions();
    // Every piece handed to the console is appended and counted. pieces_ is atomic because the
    // stopper thread in the stop case reads it while the command runs.
    engine_.ConsoleOutput = [this](const std::string& text) {
      console_ += text;
      ++pieces_;
    };
  }
  // Replaces the whole command list and runs it on the calling thread.
  void Run(std::vector<std::string> commands) {
    engine_.Commands = std::move(commands);
    engine_.RunSystemActions(nullptr, nullptr);
  }

  TMailListUtils engine_;
  std::string console_;
  std::atomic<size_t> pieces_{0};
};

TEST_F(SystemActionsTest, CommandsRunAsWrittenWithCommentsSkipped) {
  // Empty lines and lines whose first non-blank character is ';' are skipped. The last command
  // fails, so its standard error can be checked.
  Run({"; printf comment", "", "   ;also a comment", "printf \"%s|\" \"a b\" c \"\"\"q\"\"\"",
       "ls /no/such/dir/brenvik"});
  EXPECT_EQ(engine_.Process->Message, "System Actions:\r\nProcess completed.");
  // The line is written first, then its output; quotes group words and no shell expands.
  EXPECT_EQ(console_.substr(0, console_.find("ls ")),
            "printf \"%s|\" \"a b\" c \"\"\"q\"\"\"\r\na b|c|\"q\"|");
  EXPECT_EQ(console_.find("comment"), std::string::npos);
  // Standard error is captured with the output.
  EXPECT_NE(console_.find("ls /no/such/dir/brenvik\r\n"), std::string::npos);
  // Searching again after the echoed ls line finds the error text from ls, which names the path.
  EXPECT_NE(console_.find("/no/such/dir/brenvik", console_.find("ls /no/such/dir/brenvik\r\n") + 10),
            std::string::npos);
  // Position counts all five list entries, the skipped ones included.
  EXPECT_EQ(engine_.Process->Position, 5u);
}

TEST_F(SystemActionsTest, MissingCommandIsReportedAndTheNextOneRuns) {
  Run({"brenvik-no-such-command --x", "printf after"});
  // A command that cannot start writes "Command failed. Error" with its errno, and the list still
  // goes on.
  EXPECT_EQ(console_, "brenvik-no-such-command --x\r\nCommand failed. Error " + std::to_string(ENOENT) +
                          "\r\nprintf after\r\nafter");
  EXPECT_EQ(engine_.Process->Message, "System Actions:\r\nProcess completed.");
}

TEST_F(SystemActionsTest, TenMegabytesOfOutputDoNotStall) {
  Run({"head -c 10485760 /dev/zero"});
  ASSERT_EQ(console_.size(), std::string("head -c 10485760 /dev/zero\r\n").size() + 10485760u);
  // The echoed line is one piece, so more than two pieces means the 10 MiB arrived in several
  // reads.
  EXPECT_GT(pieces_.load(), 2u) << "output was not read in pieces while the command ran";
}

TEST_F(SystemActionsTest, WithoutConsoleTheOutputGoesToTheLogLineByLine) {
  engine_.ConsoleOutput = nullptr;
  std::vector<std::string> log;
  // With no console hook set, the echoed command and each output line go to the log as separate
  // entries.
  engine_.Process->OnLog = [&](TMLProcess&, const std::string& line) { log.push_back(line); };
  Run({"printf \"one\\ntwo\""});
  const auto at = std::find(log.begin(), log.end(), "printf \"one\\ntwo\"");
  ASSERT_NE(at, log.end());
  ASSERT_GE(log.end() - at, 3);
  EXPECT_EQ(*(at + 1), "one");
  EXPECT_EQ(*(at + 2), "two");
}

TEST_F(SystemActionsTest, StopKillsTheRunningCommandAndNoFurtherOneStarts) {
  std::thread stopper([&] {
    while (pieces_.load() == 0) std::this_thread::yield();  // the command line was written
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine_.Terminate();
  });
  Run({"sleep 30", "printf never"});
  stopper.join();
  EXPECT_EQ(engine_.Process->Message, "System Actions:\r\nProcess terminated.");
  // After a stop, the second command never starts.
  EXPECT_EQ(console_.find("never"), std::string::npos);
}

TEST(SplitCommandLine, QuotesAndBlanks) {
  struct Case {
    const char* Line;
    std::vector<std::string> Args;
  };
  const Case cases[] = {
      {"  a   b\tc ", {"a", "b", "c"}},
      {"cp \"my file.txt\" x", {"cp", "my file.txt", "x"}},
      {"say \"\"\"hi\"\"\"", {"say", "\"hi\""}},
      {"a\"b c\"d", {"ab cd"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Args) << c.Line;
}

}  // namespace
}  // namespace brenvik
