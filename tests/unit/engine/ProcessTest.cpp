// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/MLProcess.h"
#include "engine/runtime/MLThread.h"
#include "engine/runtime/SyncInvoker.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;

// A user-interface thread stand-in: runs handed-over work on the thread that calls Pump().
class TQueueInvoker : public ISyncInvoker {
 public:
  // Work requested on the pumping thread runs at once; waiting on its own queue would deadlock.
  void Invoke(const std::function<void()>& work) override {
    if (std::this_thread::get_id() == uiThread_) {
      work();
      return;
    }
    // These locals stay alive for the queued closure, because Invoke does not return until the
    // closure has set done.
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
      work();
      std::lock_guard guard(doneLock);
      done = true;
      doneSignal.notify_all();
    });
    std::unique_lock guard(doneLock);
    // The predicate covers both spurious wakeups and work that finished before this wait began.
    doneSignal.wait(guard, [&] { return done; });
  }
  // Unlike Invoke, Post only queues the work and returns without waiting.
  void Post(std::function<void()> work) override {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(work));
    signal_.notify_all();
  }
  // Runs queued work until `until` holds.
  void PumpUntil(const std::function<bool()>& until) {
    // The condition is checked before each item. A 20-second wait with nothing queued throws, so a
    // stuck worker fails the test instead of hanging it.
    while (!until()) {
      std::function<void()> work;
      {
        std::unique_lock guard(lock_);
        if (!signal_.wait_for(guard, std::chrono::seconds(20), [&] { return !queue_.empty(); }))
          throw std::runtime_error("nothing arrived from the worker");
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      // The work runs outside the lock, so it can Post more work without deadlocking.
      work();
    }
  }

 private:
  // The user-interface thread is whichever thread constructed the invoker.
  std::thread::id uiThread_ = std::this_thread::get_id();
  std::mutex lock_;
  std::condition_variable signal_;
  std::deque<std::function<void()>> queue_;
};

TEST(FormatTest, CountsAndPercents) {
  const std::vector<std::pair<uint64_t, const char*>> counts = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {100000, "100 000"}};
  for (const auto& [value, text] : counts) EXPECT_EQ(FormatCount(value), text);

  struct TPercentCase {
    uint64_t total, part;
    const char* text;
  };
  // FormatPercent gives part as a share of total, and a zero total gives "NaN". Values normally
  // get two decimals, but those too small for two decimals keep a single significant digit. Ties
  // round to even: 97/800 is 12.125, giving 12.12, and 3/200000 is 0.0015, giving 0.002. The
  // UINT64_MAX cases show that large totals do not overflow.
  const std::vector<TPercentCase> percents = {
      {0, 5, "NaN"},
      {8, 1, "12.50%"},
      {1000000, 34, "0.003%"},
      {2, 1, "50.00%"},
      {1, 1, "100.00%"},
      {10, 0, "0.00%"},
      {3, 1, "33.33%"},
      {250000, 1, "0.0004%"},
      {800, 1, "0.12%"},
      {800, 97, "12.12%"},
      {8000000, 1, "0.00001%"},
      {100000, 4, "0.004%"},
      // Decimal halves that a binary value cannot hold exactly still round to the even digit.
      {20000, 201, "1.00%"},
      {20000, 203, "1.02%"},
      {200000, 3, "0.002%"},
      {400000, 1, "0.0002%"},
      {400000, 3, "0.0008%"},
      {3, 2, "66.67%"},
      {UINT64_MAX, UINT64_MAX, "100.00%"},
      {UINT64_MAX, 1, "0.000000000000000005%"},
  };
  for (const auto& c : percents)
    EXPECT_EQ(FormatPercent(c.total, c.part), c.text) << c.total << " " << c.part;
}

TEST(ErrorTextTest, OperatingSystemErrorsAndExceptionText) {
  try {
    RaiseOSError(2);
  } catch (const EOSError& error) {
    EXPECT_EQ(std::string(error.what()), "System Error.  Code: 2.\r\nNo such file or directory");
    // With true, the code line of an OS error is dropped, leaving only the system's description.
    EXPECT_EQ(ExceptionText(error, true), "No such file or directory");
  }
  try {
    RaiseOSError(0);
  } catch (const EOSError& error) {
    // Code 0 gives a generic text with no code line.
    EXPECT_EQ(std::string(error.what()), "A call to an OS function failed");
  }
  // Long texts are cut to 1023 characters.
  EXPECT_EQ(ExceptionText(EBrenvikError(std::string(2000, 'x'))).size(), 1023u);
  // The text of a plain error is returned unchanged even with true, trailing line end included.
  EXPECT_EQ(ExceptionText(EBrenvikError("only\r\n"), true), "only\r\n");
}

// A tiny operation that exercises the whole skeleton: stages, progress, log, stop, errors.
class TExampleAction {
 public:
  enum class TEnding { Complete, StopAtStage2, Fail };
  TExampleAction(TMailListUtils& engine, TEnding ending) : engine_(engine), ending_(ending) {}

  void Run(TMLThread* thread, IProcessOwner* owner) {
    // The string the body returns is appended to the completion message, as "Process completed. 3
    // stages." shows below.
    engine_.RunProcess(thread, owner, "Example Action", [&] {
      auto& process = engine_.GetProcess();
      for (int stage = 1; stage <= 3; ++stage) {
        // Each stage text has a process line and a status line separated by CRLF, with 10 steps of
        // progress.
        process.BeginStage("file \"x\"\r\nStage " + std::to_string(stage) + "...", 10);
        for (int i = 0; i < 10; ++i) process.AddProgress(1);
        process.Log("stage " + std::to_string(stage) + " done");
        // Terminate only requests a stop; the check below ends the loop, so stage 3 never runs.
        if (ending_ == TEnding::StopAtStage2 && stage == 2) process.Terminate(true);
        // The exception leaves the body; RunProcess marks the process Failed, and the text reaches
        // StartAction's error callback.
        if (ending_ == TEnding::Fail && stage == 2) throw EBrenvikError("Disk full");
        if (process.Terminated()) break;
      }
      return std::string("3 stages.");
    });
  }

 private:
  TMailListUtils& engine_;
  TEnding ending_;
};

class ProcessTest : public TTempDirTest {
 protected:
  void SetUp() override {
    // The handlers are installed once per test, and Record checks that each one runs on the
    // pumping thread.
    TTempDirTest::SetUp();
    engine_.SetInvoker(&invoker_);
    auto& process = engine_.GetProcess();
    process.OnBegin = [&](TMLProcess&) { Record("begin"); };
    process.OnEnd = [&](TMLProcess& p) { Record("end:" + p.Message); };
    process.OnLog = [&](TMLProcess&, const std::string& line) { Record("log:" + line); };
    process.OnProgress = [&](TMLProcess& p) { lastPercent_ = p.Percent; };
  }

  void Record(const std::string& event) {
    EXPECT_EQ(std::this_thread::get_id(), uiThread_) << "handlers run on the user-interface thread";
    events_.push_back(event);
  }

  // Starts the action on a worker and pumps the "user-interface thread" until it has finished.
  std::string RunOnWorker(TExampleAction::TEnding ending) {
    TExampleAction action(engine_, ending);
    std::atomic<bool> finished{false};
    std::string error;
    // The error and finish callbacks post their work so that state changes happen on the pumping
    // thread; text is captured by value because the argument may be gone when the posted work
    // runs.
    StartAction(
        nullptr, true, [&](TMLThread* thread, IProcessOwner* owner) { action.Run(thread, owner); }, nullptr,
        [&](const std::string& text) { invoker_.Post([&, text] { error = text; }); },
        [&] { invoker_.Post([&] { finished = true; }); });
    // Pumping runs the handlers the worker hands over; without it the worker's blocking Invoke
    // calls would never return.
    invoker_.PumpUntil([&] { return finished.load(); });
    return error;
  }

  TMailListUtils engine_;
  TQueueInvoker invoker_;
  std::thread::id uiThread_ = std::this_thread::get_id();
  std::vector<std::string> events_;
  int lastPercent_ = -1;
};

TEST_F(ProcessTest, CompletedActionReportsThroughTheUserInterfaceThread) {
  // An empty error text means the action did not fail.
  EXPECT_EQ(RunOnWorker(TExampleAction::TEnding::Complete), "");
  EXPECT_EQ(events_,
            (std::vector<std::string>{"begin", "log:stage 1 done", "log:stage 2 done", "log:stage 3 done",
                                      "end:Example Action:\r\nProcess completed. 3 stages."}));
  EXPECT_EQ(lastPercent_, 100);
  // At the end of the run the process no longer refers to a worker thread.
  EXPECT_EQ(engine_.GetProcess().Thread, nullptr);
}

TEST_F(ProcessTest, StoppedActionSaysTerminated) {
  EXPECT_EQ(RunOnWorker(TExampleAction::TEnding::StopAtStage2), "");
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "end:Example Action:\r\nProcess terminated.");
  // The stop took effect before stage 3, so that stage never logged.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "log:stage 3 done"), 0);
}

TEST_F(ProcessTest, FailedActionSaysFailedAndHandsTheErrorOn) {
  EXPECT_EQ(RunOnWorker(TExampleAction::TEnding::Fail), "Disk full");
  EXPECT_EQ(events_.back(), "end:Example Action:\r\nProcess failed.");
  EXPECT_TRUE(engine_.GetProcess().Failed);
}

TEST_F(ProcessTest, NextBeginClearsTheStopRequest) {
  RunOnWorker(TExampleAction::TEnding::StopAtStage2);
  // After a stopped run the stop request stays set until the next run begins.
  EXPECT_TRUE(engine_.GetProcess().Terminated());
  EXPECT_TRUE(engine_.GetProcess().StopEvent().IsSet());
  RunOnWorker(TExampleAction::TEnding::Complete);
  EXPECT_EQ(events_.back(), "end:Example Action:\r\nProcess completed. 3 stages.");
  // Beginning the next run cleared the request, so that run completed all three stages.
  EXPECT_FALSE(engine_.GetProcess().StopEvent().IsSet());
}

TEST_F(ProcessTest, WorkerWaitsUntilTheHandlerHasReturned) {
  auto& process = engine_.GetProcess();
  std::atomic<int> handlerState{0};  // 0 not run, 1 running, 2 returned
  std::atomic<bool> workerSawReturned{false};
  // The sleep widens the window in which the worker could race ahead if Log did not wait for the
  // handler.
  process.OnLog = [&](TMLProcess&, const std::string&) {
    handlerState = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    handlerState = 2;
  };
  std::atomic<bool> finished{false};
  StartAction(
      nullptr, true,
      [&](TMLThread* thread, IProcessOwner* owner) {
        engine_.RunProcess(thread, owner, "Wait", [&] {
          engine_.GetProcess().Log("x");
          // The worker sees 2 only if Log blocked until the handler had returned on the pumping
          // thread.
          workerSawReturned = handlerState.load() == 2;
          return std::string();
        });
      },
      nullptr, {}, [&] { invoker_.Post([&] { finished = true; }); });
  invoker_.PumpUntil([&] { return finished.load(); });
  EXPECT_TRUE(workerSawReturned);
}

TEST_F(ProcessTest, LogNowDoesNotWaitForTheUserInterfaceThread) {
  auto& process = engine_.GetProcess();
  std::vector<std::string> lines;
  process.OnLog = [&](TMLProcess&, const std::string& line) { lines.push_back(line); };
  std::thread worker([&] { process.LogNow("direct"); });
  // LogNow only queues the handler, so the worker finishes without any pumping.
  worker.join();  // returns although nobody pumped yet
  EXPECT_TRUE(lines.empty());
  invoker_.PumpUntil([&] { return !lines.empty(); });
  EXPECT_EQ(lines, std::vector<std::string>{"direct"});
}

TEST_F(ProcessTest, ActiveOutputsAreGuardedAndCleared) {
  engine_.AddActiveOutput(Path("out.txt"));
  // An empty name is accepted without raising.
  engine_.AddActiveOutput("");
  EXPECT_TRUE(engine_.IsActiveOutput(Path("out.txt")));
  EXPECT_FALSE(engine_.IsActiveOutput(Path("other.txt")));
  engine_.ClearActiveOutputs();
  EXPECT_FALSE(engine_.IsActiveOutput(Path("out.txt")));
}

TEST_F(ProcessTest, StageAndProgressArithmetic) {
  TMLProcess process;
  std::vector<std::string> messages;
  process.OnMessage = [&](TMLProcess& p) { messages.push_back(p.Message); };
  process.BeginProcess(nullptr, nullptr, "Sort Lists");
  process.BeginStage("file \"a\"\r\nSorting...", 3);
  process.SetProgress(2);
  // Percent is progress times 100 over the stage total, rounded down: 2*100/3 gives 66.
  EXPECT_EQ(process.Percent, 66);
  process.BeginStage("unknown", 0);
  process.SetProgress(5);
  // A stage total of 0 means the size is unknown, so the percentage stays 0 whatever the progress.
  EXPECT_EQ(process.Percent, 0);
  process.EndProcess("");
  // Before any stage the message is the process name followed by a "..." status line; a stage
  // message joins the name with the stage's process line.
  EXPECT_EQ(messages.front(), "Sort Lists:\r\n...");
  EXPECT_EQ(messages[1], "Sort Lists: file \"a\"\r\nSorting...");
  EXPECT_EQ(messages.back(), "Sort Lists:\r\nProcess completed.");
}

}  // namespace
}  // namespace brenvik
