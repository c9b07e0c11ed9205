// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli run: the real binary on task files over small lists, with no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "settings/StringStore.h"
#include "settings/TaskFile.h"
#include "support/CliChild.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::FixturePath;
using test::ReadFile;
using test::WriteFile;

// One Sort Lists task: its inputs, its output ("" = in place), remove duplicates or not.
struct TSortTask {
  // Paths of the files to sort, each listed and ticked on the page.
  std::vector<std::string> Inputs;
  // An empty value means the input is sorted in place (chkSameAsInput ticked).
  std::string Output;
  bool RemoveDuplicates = true;
  std::string Description;
  // Can be changed to an action title with no page behind it, as the unknown-action test does.
  std::string ActionTitle = "Sort Lists";
  // The task's own tick in the task file.
  bool Checked = true;
};

// Any task: its action, description, tick and the state lines of its page's section.
struct TTask {
  std::string ActionTitle;
  std::string Description;
  std::vector<std::string> State;
  bool Checked = true;
};

// Encodes a value the way TStringStore stores it, so paths survive being written into the task
// file.
std::string Quoted(const std::string& value) {
  return TStringStore::EncodeValue(value);
}

// Builds the Sort Lists section lines. chkSameAsInput is True exactly when Output is empty, and
// input i gets both an Items[i] and a Checked[i] line.
TTask SortListsTask(const TSortTask& task) {
  TTask result{task.ActionTitle, task.Description, {}, task.Checked};
  result.State.push_back(std::string("chkRemoveDuplicates.Checked=") +
                         (task.RemoveDuplicates ? "True" : "False"));
  result.State.push_back(std::string("chkSameAsInput.Checked=") + (task.Output.empty() ? "True" : "False"));
  for (size_t i = 0; i < task.Inputs.size(); ++i) {
    result.State.push_back("lvInputFiles.Items[" + std::to_string(i) + "]=" + Quoted(task.Inputs[i]));
    result.State.push_back("lvInputFiles.Checked[" + std::to_string(i) + "]=True");
  }
  result.State.push_back("txtOutputFileName.Text=" + Quoted(task.Output));
  return result;
}

class CliRunTest : public test::TTempDirTest {
 protected:
  // Writes a task file of `tasks` and returns its path.
  std::string WriteTaskFile(const std::vector<TTask>& tasks) {
    // Each task is added in vector order. Its section follows: a blank line, the header named by
    // the task's SectionId, then its state lines.
    TTaskFile file;
    for (const auto& task : tasks) {
      const int index = file.AddTask(task.ActionTitle, task.ActionTitle, task.Description);
      file.Tasks[index].Checked = task.Checked;
      file.Lines.push_back("");
      file.Lines.push_back("[" + file.Tasks[index].SectionId + "]");
      file.Lines.insert(file.Lines.end(), task.State.begin(), task.State.end());
    }
    const std::string name = Path("job.aut").string();
    // The file is saved as job.aut in the test's folder, so each call replaces the previous one.
    file.Save(name);
    return name;
  }
  std::string WriteTaskFile(const std::vector<TSortTask>& tasks) {
    std::vector<TTask> converted;
    for (const auto& task : tasks) converted.push_back(SortListsTask(task));
    return WriteTaskFile(converted);
  }

  // Starts `brenvik-cli run taskFile` without any display, standard output into out.txt.
  pid_t Start(const std::string& taskFile) {
    // Standard output goes to out.txt, which Output reads, including while the child is still
    // running.
    return test::StartCliRun(BRENVIK_CLI_PATH, taskFile, Path("out.txt").string());
  }
  static int Wait(pid_t pid) { return test::WaitChild(pid); }
  int Run(const std::string& taskFile) { return Wait(Start(taskFile)); }
  // Returns empty while the child has not created out.txt yet, so polling loops can call it early.
  std::string Output() {
    return std::filesystem::exists(Path("out.txt")) ? ReadFile(Path("out.txt")) : std::string();
  }
  // Copies a fixture into the test's folder so a task may rewrite it without changing the fixture.
  std::string Copy(const std::string& fixture, const std::string& name) {
    WriteFile(Path(name), ReadFile(FixturePath(fixture)));
    return Path(name).string();
  }
};

// The second task reads first.txt, which only the first task writes. A correct second.txt shows
// the order, and the original list stays unchanged.
TEST_F(CliRunTest, ChainedTasksRunInOrderEachSeeingTheOutputsBeforeIt) {
  const std::string list = Copy("sortlists/list.txt", "list.txt");
  WriteFile(Path("more.txt"), "zed@example.com\r\naaron@example.com\r\nalice@example.com\r\n");
  const std::string first = Path("first.txt").string();
  const std::string second = Path("second.txt").string();
  const std::string job = WriteTaskFile(
      {{{list}, first, true, "sort"}, {{first, Path("more.txt").string()}, second, true, "merge"}});
  EXPECT_EQ(Run(job), 0) << Output();
  EXPECT_EQ(ReadFile(first), ReadFile(FixturePath("sortlists/list.sorted-unique.txt")));
  EXPECT_EQ(ReadFile(second),
            "\r\nBob@example.org\r\naaron@example.com\r\nalice@example.com\r\nbob@example.org\r\n"
            "carol@example.com\r\ndave@example.net\r\nzed@example.com\r\n");
  EXPECT_EQ(ReadFile(list), ReadFile(FixturePath("sortlists/list.txt")));
  const std::string out = Output();
  EXPECT_NE(out.find("Process completed."), std::string::npos) << out;
}

TEST_F(CliRunTest, SortThenSplitChainHandsTheSortedListToTheSplit) {
  WriteFile(Path("list.txt"),
            "dave@example.net\r\nalice@example.com\r\ncarol@example.com\r\n"
            "alice@example.com\r\nbob@example.org\r\n");
  const std::string sorted = Path("sorted.txt").string();
  // Sort with duplicate removal turns the five lines into four unique ones, which the split then
  // cuts in pairs.
  const TTask sort = SortListsTask({{Path("list.txt").string()}, sorted, true, "sort"});
  const TTask split{"Split File",
                    "split",
                    {"txtInputFileName.Text=" + Quoted(sorted),
                     "txtOutputFileName.Text=" + Quoted(Path("part.txt").string()),
                     "rbNumberOfAddresses.Checked=True", "txtNumberOfAddresses.Text='2'"}};
  EXPECT_EQ(Run(WriteTaskFile(std::vector<TTask>{sort, split})), 0) << Output();
  EXPECT_EQ(ReadFile(Path("part0001.txt")), "alice@example.com\r\nbob@example.org\r\n");
  EXPECT_EQ(ReadFile(Path("part0002.txt")), "carol@example.com\r\ndave@example.net\r\n");
  // Four lines cut in pairs end exactly at the second part, so no empty third part may appear.
  EXPECT_FALSE(std::filesystem::exists(Path("part0003.txt"))) << "an empty last part";
  EXPECT_NE(Output().find("Split File"), std::string::npos) << Output();
}

// The second task has no input, so the whole run is refused before any task starts. a.txt stays
// absent even though the first task could run.
TEST_F(CliRunTest, TaskThatCannotStartRefusesTheRunAndNamesIt) {
  const std::string list = Copy("sortlists/list.txt", "list.txt");
  const std::string job = WriteTaskFile({{{list}, Path("a.txt").string(), true, "first one"},
                                         {{}, Path("b.txt").string(), true, "second one"}});
  EXPECT_EQ(Run(job), 1);
  const std::string out = Output();
  EXPECT_NE(out.find("Can not perform task \"Sort Lists\""), std::string::npos) << out;
  EXPECT_NE(out.find("Task description: second one"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(Path("a.txt"))) << "a task ran";
}

TEST_F(CliRunTest, UnknownActionRefusesTheRun) {
  TSortTask task{
      {Copy("sortlists/list.txt", "list.txt")}, Path("a.txt").string(), true, "old", "Frobnicate Lists"};
  EXPECT_EQ(Run(WriteTaskFile({task})), 1);
  EXPECT_NE(Output().find("Can not perform task \"Frobnicate Lists\""), std::string::npos) << Output();
}

// Unlike a task that cannot start, a check failing on a missing input file skips only its own
// task. The run continues to b.txt but still ends with status 1.
TEST_F(CliRunTest, FailingCheckSkipsItsTaskAndTheRunGoesOn) {
  const std::string list = Copy("sortlists/list.txt", "list.txt");
  const std::string job =
      WriteTaskFile({{{Path("missing.txt").string()}, Path("a.txt").string(), true, "broken"},
                     {{list}, Path("b.txt").string(), true, "good"}});
  EXPECT_EQ(Run(job), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));
  EXPECT_EQ(ReadFile(Path("b.txt")), ReadFile(FixturePath("sortlists/list.sorted-unique.txt")));
  EXPECT_NE(Output().find("missing.txt"), std::string::npos) << Output();
}

TEST_F(CliRunTest, MissingTaskFileIsReported) {
  EXPECT_EQ(Run(Path("none.aut").string()), 1);
  EXPECT_NE(Output().find("File not found: " + Path("none.aut").string()), std::string::npos) << Output();
}

TEST_F(CliRunTest, InterruptStopsTheRunAndLeavesTheFilesIntact) {
  // Three large lists sorted in place: whatever the signal interrupts is restored, what ran
  // before it is sorted, and nothing after it runs.
  std::string big;
  // The same scrambled-line scheme as the single-sort test: 800000 distinct lines, at most 25
  // bytes each.
  constexpr uint64_t kLines = 800000;
  big.reserve(kLines * 26);
  for (uint64_t i = 0; i < kLines; ++i)
    big += "user" + std::to_string(i * 7919 % kLines) + "@example.com\r\n";
  std::vector<std::string> names;
  std::vector<TSortTask> tasks;
  for (int n = 0; n < 3; ++n) {
    names.push_back(Path("big" + std::to_string(n) + ".txt").string());
    WriteFile(names.back(), big);
    // Empty output means sort in place, and no duplicate removal keeps every line, so a sorted
    // file keeps the original size.
    tasks.push_back({{names.back()}, "", false, "big"});
  }
  const pid_t pid = Start(WriteTaskFile(tasks));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits until the log names the action or 30 seconds pass, then sends the interrupt either way.
  while (Output().find("Sort Lists") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 130) << Output();
  EXPECT_NE(Output().find("Process terminated."), std::string::npos) << Output();
  int untouched = 0;
  for (const auto& name : names) {
    const std::string now = ReadFile(name);
    // Sorted, restored and untouched files all keep the original size.
    ASSERT_EQ(now.size(), big.size()) << name;
    if (now == big) ++untouched;
  }
  // Whichever task the signal hits is restored and later ones never run, so at least two files
  // equal the original.
  EXPECT_GE(untouched, 2) << "a task started after the stop";
  // The third file is unchanged in every case: it was either never started or restored.
  EXPECT_EQ(ReadFile(names.back()), big);
}

}  // namespace
}  // namespace brenvik
