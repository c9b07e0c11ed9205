// SPDX-License-Identifier: GPL-3.0-or-later
// Crashes: brenvik-cli runs one task of each action family on a large list and is killed with
// SIGKILL at random points of the run (fixed seeds). Whatever the moment, every file the user
// had is afterwards its old content, its new complete content, or its old content is in its
// ".bak"; a file the run created is complete; whatever else is left is a recognisable work
// file (in TEMP, or "<target>.<thread>.part" beside its target) that the user may delete.
// BRENVIK_KILL_POINTS sets the number of kill points per family (3 unless set; the slow suite
// runs 20). Adding a family is one row of kFamilies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/FileOps.h"
#include "settings/StringStore.h"
#include "settings/TaskFile.h"
#include "support/CliChild.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using TFiles = std::map<std::string, std::string>;  // name in the data folder -> content
using Clock = std::chrono::steady_clock;

// Encodes a path as a state value, so names with spaces or quotes stay one value.
std::string Quoted(const std::filesystem::path& value) {
  return TStringStore::EncodeValue(value.string());
}

// One action family: its page's title and the state lines of its task over the data folder.
struct TFamily {
  // Shown as the test's name and saved as the task's description.
  const char* Name;
  // The page's title, used as the task's action and its name.
  const char* ActionTitle;
  // A function pointer: the lambdas of kFamilies capture nothing, so they convert to it.
  std::vector<std::string> (*State)(const std::filesystem::path& data);
};

// The checked items of a list view.
std::vector<std::string> Items(const std::string& control, const std::vector<std::string>& values) {
  // Two lines per value; Items("lvFilters", {"d1.com"}) gives "lvFilters.Items[0]=" followed by
  // the encoded "d1.com", then "lvFilters.Checked[0]=True".
  std::vector<std::string> lines;
  for (size_t i = 0; i < values.size(); ++i) {
    lines.push_back(control + ".Items[" + std::to_string(i) + "]=" + TStringStore::EncodeValue(values[i]));
    lines.push_back(control + ".Checked[" + std::to_string(i) + "]=True");
  }
  return lines;
}

// The inputs as full paths in the data folder, all checked.
std::vector<std::string> InputList(const std::filesystem::path& data,
                                   std::initializer_list<const char*> names) {
  std::vector<std::string> paths;
  for (const char* name : names) paths.push_back((data / name).string());
  return Items("lvInputFiles", paths);
}

std::vector<std::string> With(std::vector<std::string> lines, std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

// The parameters of KillTest; each row's Name is also its test's name.
const TFamily kFamilies[] = {
    {"Sort", "Sort Lists",
     [](const std::filesystem::path& d) {
       // Sorts big.txt over itself: same-as-input with an empty output name.
       return With(InputList(d, {"big.txt"}), {"chkRemoveDuplicates.Checked=True",
                                               "chkSameAsInput.Checked=True", "txtOutputFileName.Text=''"});
     }},
    {"Merge", "Merge E-Mail Lists",
     [](const std::filesystem::path& d) {
       return With(InputList(d, {"big.txt"}),
                   {"txtMasterFileName.Text=" + Quoted(d / "master.txt"),
                    "txtOutputFileName.Text=" + Quoted(d / "out.txt"), "chkSortInputFiles.Checked=True",
                    "chkSortMasterFile.Checked=True"});
     }},
    {"Remove", "Remove Addresses",
     [](const std::filesystem::path& d) {
       // Here the large list is the master and small.txt the input, so the long sort is of the
       // master.
       return With(InputList(d, {"small.txt"}),
                   {"txtMasterFileName.Text=" + Quoted(d / "big.txt"),
                    "txtOutputFileName.Text=" + Quoted(d / "out.txt"), "chkSortInputFiles.Checked=True",
                    "chkSortMasterFile.Checked=True", "txtRejectFileName.Text=" + Quoted(d / "removed.txt")});
     }},
    {"Clean", "Extract And Clean",
     [](const std::filesystem::path& d) {
       return With(InputList(d, {"big.txt"}),
                   {"txtOutputFileName.Text=" + Quoted(d / "out.txt"), "rbExtractMode.Checked=True",
                    "chkSort.Checked=True", "chkRemoveDuplicates.Checked=True"});
     }},
    {"Randomize", "Randomize Lists",
     [](const std::filesystem::path& d) {
       return With(InputList(d, {"big.txt", "small.txt"}),
                   {"chkSameAsInput.Checked=True", "txtOutputFileName.Text=''"});
     }},
    {"Split", "Split File",
     [](const std::filesystem::path& d) {
       // 150000 addresses per part; part0002.txt is among the starting files, so a part that
       // replaces an old file is checked too.
       return std::vector<std::string>{"txtInputFileName.Text=" + Quoted(d / "big.txt"),
                                       "txtOutputFileName.Text=" + Quoted(d / "part.txt"),
                                       "rbNumberOfAddresses.Checked=True",
                                       "txtNumberOfAddresses.Text='150000'"};
     }},
    {"MiscInPlace", "Misc. Utilities",
     [](const std::filesystem::path& d) {
       return With(InputList(d, {"big.txt"}),
                   {"chkSameAsInput.Checked=True", "txtOutputFileName.Text=''", "rbAddPrefix.Checked=True",
                    "txtPrefix.Text='x-'", "chkSort.Checked=True", "chkRemoveDuplicates.Checked=True"});
     }},
    {"Filter", "Filter Addresses",
     [](const std::filesystem::path& d) {
       auto lines = Items("lvFilters", {"d1.com", "d12.com", "d23.com", "d34.com", "d45.com"});
       const auto patterns = Items("lvFilters2", {"^user1", "/^user9[0-9]*@d9/"});
       lines.insert(lines.end(), patterns.begin(), patterns.end());
       return With(lines,
                   {"txtInputFileName.Text=" + Quoted(d / "big.txt"),
                    "txtOutputFileName.Text=" + Quoted(d / "out.txt"),
                    "txtRejectFileName.Text=" + Quoted(d / "removed.txt"), "rbKeepAddresses.Checked=True",
                    "rbFilterAddresses.Checked=False", "txtFilterThreads.Text='2'"});
     }},
    {"Separate", "Separate Emails",
     [](const std::filesystem::path& d) {
       // One file per domain beside the lists, one of them there from an earlier run.
       return std::vector<std::string>{"txtInputFileName.Text=" + Quoted(d / "big.txt"),
                                       "chkOutputFile.Checked=True",
                                       "txtOutputFileName.Text=" + Quoted(d / "out.txt"),
                                       "txtOutputDir.Text=" + Quoted(d),
                                       "rbSeparateSort.Checked=True",
                                       "chkRemoveDuplicates.Checked=True",
                                       "chkSeparateFilesForAll.Checked=True"};
     }},
};

// The lists every run starts from: a large unsorted list with duplicates, a smaller one, a
// master, and old contents of the outputs.
const TFiles& StartFiles() {
  // Built once on first use and shared by every family and every kill point.
  static const TFiles files = [] {
    TFiles result;
    constexpr uint64_t kLines = 600000;
    std::string big, small, master;
    big.reserve(kLines * 28);
    for (uint64_t i = 0; i < kLines; ++i)
      big += "user" + std::to_string(i * 7919 % (kLines - 1000)) + "@d" + std::to_string(i % 97) + ".com\r\n";
    for (uint64_t i = 0; i < kLines / 10; ++i)
      small += "user" + std::to_string(i * 13 % kLines) + "@d" + std::to_string(i % 97) + ".com\r\n";
    for (uint64_t i = 0; i < kLines / 4; ++i)
      master += "user" + std::to_string(i * 3) + "@d" + std::to_string(i % 97) + ".com\r\n";
    result["big.txt"] = std::move(big);
    result["small.txt"] = std::move(small);
    result["master.txt"] = std::move(master);
    // Old outputs hold "old " and their own name, so a file still old is told apart from a new
    // one.
    for (const char* name : {"out.txt", "removed.txt", "part0002.txt", "d5.com.txt"})
      result[name] = std::string("old ") + name + "\r\n";
    return result;
  }();
  return files;
}

// Unset, zero, negative or non-numeric values (atoi gives 0 for text) all give 3.
int KillPoints() {
  const char* text = std::getenv("BRENVIK_KILL_POINTS");
  const int points = text ? std::atoi(text) : 0;
  return points > 0 ? points : 3;
}

class KillTest : public test::TTempDirTest, public ::testing::WithParamInterface<TFamily> {
 protected:
  std::filesystem::path Data() const { return Path("data"); }
  std::filesystem::path Temp() const { return ProgramDir() / "TEMP"; }

  // Removes what the last run left in data and TEMP and writes the starting files again, so each
  // kill point starts from the same state.
  void LayOut() {
    std::filesystem::remove_all(Data());
    std::filesystem::remove_all(Temp());
    std::filesystem::create_directories(Data());
    for (const auto& [name, content] : StartFiles()) WriteFile(Data() / name, content);
  }

  std::string WriteTaskFile() {
    TTaskFile file;
    const TFamily& family = GetParam();
    const int index = file.AddTask(family.ActionTitle, family.ActionTitle, family.Name);
    file.Lines.push_back("");
    file.Lines.push_back("[" + file.Tasks[index].SectionId + "]");
    for (const auto& line : family.State(Data())) file.Lines.push_back(line);
    const std::string name = Path("job.aut").string();
    file.Save(name);
    return name;
  }

  // Runs the task file in a child whose messages go to cli.txt; returns its process id.
  pid_t Start(const std::string& taskFile) {
    return test::StartCliRun(BRENVIK_CLI_PATH, taskFile, Path("cli.txt").string());
  }
  static int Wait(pid_t pid) { return test::WaitChild(pid); }
  std::string CliOutput() const {
    return std::filesystem::exists(Path("cli.txt")) ? ReadFile(Path("cli.txt")) : std::string();
  }

  // Every file of the data folder by name, with its full content.
  TFiles DataFiles() const {
    TFiles files;
    for (const auto& name : ListDir(Data())) files[name] = ReadFile(Data() / name);
    return files;
  }

  // Checks the data folder after a kill at `label`.
  void ExpectRecoverable(const TFiles& complete, const std::string& label) {
    const TFiles& start = StartFiles();
    const TFiles now = DataFiles();
    // A starting file must be old, complete, or have a ".bak" with its old content; a new ".bak"
    // must be a complete one or hold the old content of its ".txt"; any other new file, except
    // ".part", must be complete.
    for (const auto& [name, content] : now) {
      const auto before = start.find(name);
      const auto after = complete.find(name);
      const bool isComplete = after != complete.end() && content == after->second;
      if (before != start.end()) {
        if (content == before->second || isComplete) continue;
        // The backup of out.txt is out.bak.
        const auto backup = now.find(ChangeExt(name, ".bak").string());
        EXPECT_TRUE(backup != now.end() && backup->second == before->second)
            << label << ": " << name << " is neither old nor new and has no backup (" << content.size()
            << " bytes)";
      } else if (name.ends_with(".bak")) {
        // Maps a backup back to its list, out.bak to out.txt.
        const auto target = start.find(ChangeExt(name, ".txt").string());
        EXPECT_TRUE(isComplete || (target != start.end() && content == target->second))
            << label << ": " << name << " holds neither a previous content nor the finished backup";
      } else if (!name.ends_with(".part")) {
        EXPECT_TRUE(isComplete) << label << ": " << name << " is incomplete (" << content.size() << " bytes)";
      }
    }
    // No starting file may be missing, even one that is left only as a backup.
    for (const auto& [name, content] : start)
      EXPECT_TRUE(now.count(name)) << label << ": " << name << " is gone";
  }
};

TEST_P(KillTest, KilledRunLeavesEveryFileOldNewOrRecoverable) {
  LayOut();
  const std::string job = WriteTaskFile();
  const auto begin = Clock::now();
  // A first run to its end gives the finished state and the run's length.
  ASSERT_EQ(Wait(Start(job)), 0) << CliOutput();
  const auto duration = Clock::now() - begin;
  ASSERT_NE(CliOutput().find("Process completed."), std::string::npos) << CliOutput();
  const TFiles complete = DataFiles();
  // A task that changed nothing would make every kill pass.
  ASSERT_NE(complete, StartFiles()) << "the task changed nothing";

  const int points = KillPoints();
  int beforeEnd = 0;
  for (int k = 0; k < points; ++k) {
    std::mt19937_64 random(1000 * static_cast<uint64_t>(&GetParam() - kFamilies) + static_cast<uint64_t>(k));
    // The delay is 5 to 100 percent of the measured run, so a 2000 ms run is killed after 100 to
    // 2000 ms.
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        duration * std::uniform_real_distribution<double>(0.05, 1.0)(random));
    LayOut();
    const pid_t pid = Start(job);
    std::this_thread::sleep_for(delay);
    // SIGKILL cannot be caught, so the program gets no chance to tidy up its files.
    kill(pid, SIGKILL);
    const int status = Wait(pid);
    // A status of 1000 + SIGKILL counts as a kill that landed while the child still ran; a child
    // that had already finished gives its exit status instead.
    if (status == 1000 + SIGKILL) ++beforeEnd;
    const std::string label =
        "kill #" + std::to_string(k) + " after " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()) + " ms";
    ExpectRecoverable(complete, label);
    // Stops at the first failing kill point, so one broken state is reported once.
    if (HasFailure()) return;
  }
  // The run's length is measured once; most kills must land inside a run, not after it.
  EXPECT_GT(beforeEnd, 0) << "no kill landed before the run ended";
}

// Failure messages name the family, not its fields.
void PrintTo(const TFamily& family, std::ostream* out) {
  *out << family.Name;
}

INSTANTIATE_TEST_SUITE_P(Families, KillTest, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<TFamily>& info) {
                           // The family's Name is the test's name.
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace brenvik
