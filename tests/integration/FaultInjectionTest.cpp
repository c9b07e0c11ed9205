// SPDX-License-Identifier: GPL-3.0-or-later
// Every action that replaces files, run again and again with one file-system call failing: the
// 1st, 2nd, ... write (ENOSPC), rename, link, fsync, open or read (EIO). Whatever fails, the
// user's files must come out of it whole:
//   - the run either fails ("Process failed." and the error raised to the worker, which shows
//     it) or completes with exactly the files of an undisturbed run;
//   - after a failure every file that existed holds its previous content, or the new complete
//     content with the previous one in its ".bak"; a file the run created is complete;
//   - no work file is left, neither in TEMP nor beside the targets.
// Adding an action is one row of kActions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cleaning/DomainTables.h"
#include "engine/Errors.h"
#include "engine/MailListUtils.h"
#include "engine/Random.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using TOp = test::TFaultyFileSystem::TOp;
using TFiles = std::map<std::string, std::string>;  // name in the data folder -> content
using TAction = void (TMailListUtils::*)(TMLThread*, IProcessOwner*);

// True when both texts hold the same distinct lines (a sort, de-duplication or shuffle of one
// gives the other): no line lost, none cut short.
bool SameLineSet(const std::string& a, const std::string& b) {
  const auto lines = [](const std::string& text) {
    std::set<std::string> set;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) set.insert(line);
    return set;
  };
  return lines(a) == lines(b);
}

// Where a row's files live; passed to the row's setup.
struct TFolders {
  std::filesystem::path Data, Temp, Program;
  TFileName operator()(const char* name) const { return Data / name; }
};

// One action under test: how the page would set the engine up, and the operation to run.
struct TActionRow {
  const char* Name;
  void (*Setup)(TMailListUtils&, const TFolders&);
  TAction Run;
};

void Inputs(TMailListUtils& e, const TFolders& f, std::initializer_list<const char*> names) {
  for (const char* name : names) e.InputFiles.push_back({f(name), false});
}

const TActionRow kActions[] = {
    {"SortInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.DuplicateMode = 1;
     },
     &TMailListUtils::SortLists},
    {"SortTwoInputsIntoOutput",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.txt");
       e.DuplicateMode = 1;
     },
     &TMailListUtils::SortLists},
    {"SortCountDuplicatesInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.CountDuplicatesMode = 2;
     },
     &TMailListUtils::SortLists},
    {"MergeIntoMaster",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.MasterFile = f("master.txt");
       e.OutputFile = f("out.txt");
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MergeLists},
    {"MergeJoiningRows",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in2.txt"});
       e.MasterFile = f("master.txt");
       e.OutputFile = f("out.txt");
       e.DuplicateMode = 3;
     },
     &TMailListUtils::MergeLists},
    {"RemoveIntoOutput",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in2.txt"});
       e.MasterFile = f("master.txt");
       e.OutputFile = f("out.txt");
       e.RemovedFile = f("removed.txt");
       e.DuplicateMode = 1;
     },
     &TMailListUtils::RemoveAddresses},
    {"RemoveFromMasterInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in2.txt"});
       e.MasterFile = f("master.txt");
       e.DuplicateMode = 1;
       e.DomainEndings.Set({"d3.com"});
     },
     &TMailListUtils::RemoveAddresses},
    {"ExtractAndClean",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "text.txt"});
       e.OutputFile = f("out.txt");
       e.Clean.RejectedFile = f("rejected.txt");
       e.Clean.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::CleanMailLists},
    {"ExtractDomains",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "text.txt"});
       e.OutputFile = f("out.txt");
       e.Extract.Sort = true;
       e.DuplicateMode = 1;
       e.Recognition.DomainTables.SetTopLevelDomains(LoadReferenceList(TReferenceList::TopLevelDomains, f.Program));
     },
     &TMailListUtils::ExtractDomains},
    {"ExtractIPs",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"text.txt"});
       e.OutputFile = f("out.txt");
       e.Extract.Sort = true;
     },
     &TMailListUtils::ExtractIPs},
    {"MiscReplaceInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.Misc.Mode = miscAddPrefix;
       e.Misc.ReplaceText = "p-";
       e.Misc.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MiscReplace},
    {"MiscExtractDomains",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.OutputFile = f("out.txt");
       e.Misc.Mode = miscExtractDomains;
       e.Misc.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MiscExtract},
    {"MiscLineBreaksInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.Misc.Mode = miscToLF;
     },
     &TMailListUtils::MiscConvertLineBreaks},
    {"RandomizeFilesInPlace",
     [](TMailListUtils& e, const TFolders& f) { Inputs(e, f, {"in.txt", "in2.txt"}); },
     &TMailListUtils::RandomizeFiles},
    {"RandomizeFilesIntoOutputWithSuppression",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.txt");
       e.Suppress = true;
       e.SuppressionFile = f("master.txt");
       e.SuppressedFile = f("removed.txt");
     },
     &TMailListUtils::RandomizeFiles},
    {"RandomizeFile",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
     },
     &TMailListUtils::RandomizeFile},
    {"SplitFile",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.SetSplitOutput(f("part.txt"));
       e.SplitMin = e.SplitMax = 70;
     },
     &TMailListUtils::SplitFile},
    {"JoinLists",
     [](TMailListUtils& e, const TFolders& f) {
       e.JoinFirstFile = f("in.txt");
       e.JoinSecondFile = f("in2.txt");
       e.OutputFile = f("out.txt");
     },
     &TMailListUtils::JoinLists},
    {"MakeSample",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.Sample.Mode = 1;
       e.Sample.Size = 40;
     },
     &TMailListUtils::MakeSample},
    {"SeedAddresses",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.Seed.Criterion = 2;
       e.Seed.Number = 1;
       e.Seed.SeedList = "seed1@s.com\r\nseed2@s.com\r\n";
     },
     &TMailListUtils::SeedAddresses},
    {"BuildList",
     [](TMailListUtils& e, const TFolders& f) {
       e.OutputFile = f("out.txt");
       e.ListBuild.UserNameFiles.push_back({f("names.txt"), false});
       e.ListBuild.Domains = {"a.com", "b.org", "c.net"};
     },
     &TMailListUtils::BuildList},
    {"FilterKeep",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.RemovedFile = f("removed.txt");
       e.Filter.Patterns = {"^user1", "/d[34]\\.com$/"};
     },
     &TMailListUtils::FilterAddresses},
    {"FilterRemoveOnFourThreads",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.RemovedFile = f("removed.txt");
       e.Filter.RemoveMode = true;
       e.Filter.Endings = {"d2.com"};
       e.Filter.Threads = 4;
     },
     &TMailListUtils::FilterAddresses},
    {"MiscReplaceIntoOutput",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.txt");
       e.Misc.Mode = miscAddExtension;
       e.Misc.ReplaceText = ".x";
       e.Misc.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MiscReplace},
    {"CountIntoFile",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.csv");
     },
     &TMailListUtils::CountAddressesIntoFile},
};

// The files every row starts from: lists large enough for several read and write blocks and
// several sort runs, and old contents for every target a row may replace.
TFiles StartFiles() {
  TFiles files;
  std::string in, in2, master, names, text;
  for (int i = 0; i < 160; ++i)
    in += "user" + std::to_string(i * 37 % 101) + "@d" + std::to_string(i % 7) + ".com\r\n";
  for (int i = 0; i < 60; ++i)
    in2 += "user" + std::to_string(i * 11 % 53) + "@d" + std::to_string(i % 5) + ".com,extra" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 90; ++i) master += "user" + std::to_string(i) + "@d" + std::to_string(i % 4) + ".com\r\n";
  for (int i = 0; i < 30; ++i) names += "name" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 40; ++i)
    text += "Line " + std::to_string(i) + " from 10.0." + std::to_string(i % 9) + ".1 mail x" + std::to_string(i) +
            "@host" + std::to_string(i % 6) + ".example.org, see www.site" + std::to_string(i % 4) + ".net\r\n";
  files["in.txt"] = in;
  files["in2.txt"] = in2;
  files["master.txt"] = master;
  files["names.txt"] = names;
  files["text.txt"] = text;
  for (const char* target : {"out.txt", "out.csv", "removed.txt", "rejected.txt", "part0001.txt"})
    files[target] = std::string("old ") + target + "\r\n";
  return files;
}

class FaultInjectionTest : public test::TTempDirTest, public ::testing::WithParamInterface<TActionRow> {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    folders_ = {Path("data"), Path("TEMP"), ProgramDir()};
    start_ = StartFiles();
  }

  // Lays out the start files, runs the row's action once (under `fileSystem` when given) and
  // returns the exception text ("" when it completed) and the process message.
  struct TOutcome {
    bool Failed = false;
    std::string Error, Message;
  };
  TOutcome RunOnce(IFileSystem* fileSystem) {
    std::filesystem::remove_all(folders_.Data);
    std::filesystem::remove_all(folders_.Temp);
    std::filesystem::create_directories(folders_.Data);
    for (const auto& [name, content] : start_) WriteFile(folders_.Data / name, content);
    SetFixedRandomSeed(20261214);
    TMailListUtils engine;
    engine.ApplyOptions();
    engine.TempDir = folders_.Temp;
    engine.ReadBlockSize = 512;  // several blocks per input
    engine.OutBlockSize = 512;   // several writes per output
    engine.MaxLinesForSort = 40;  // several sort runs, merged through work files
    engine.MaxLineLength = 200;
    GetParam().Setup(engine, folders_);
    TOutcome outcome;
    std::unique_ptr<TScopedFileSystem> scoped;
    if (fileSystem) scoped = std::make_unique<TScopedFileSystem>(*fileSystem);
    try {
      (engine.*GetParam().Run)(nullptr, nullptr);
    } catch (const std::exception& error) {
      outcome.Failed = true;
      outcome.Error = ExceptionText(error);
    }
    scoped.reset();
    SetFixedRandomSeed(std::nullopt);
    outcome.Message = engine.Process->Message;
    return outcome;
  }

  TFiles DataFiles() const {
    TFiles files;
    for (const auto& name : ListDir(folders_.Data)) files[name] = ReadFile(folders_.Data / name);
    return files;
  }

  // Checks the files after a run that failed with `label`'s fault. A file the run had already
  // finished replacing in an earlier step (an input or master sorted in place first) may keep
  // that whole new content; its previous content is then in its ".bak".
  void ExpectNothingLost(const TFiles& clean, const std::string& label) {
    EXPECT_EQ(ListDir(folders_.Temp), std::vector<std::string>()) << label << ": work files left in TEMP";
    const TFiles now = DataFiles();
    for (const auto& [name, content] : now) {
      const auto before = start_.find(name);
      const auto after = clean.find(name);
      const bool isNew = after != clean.end() && content == after->second;
      if (before != start_.end()) {
        if (content == before->second) continue;
        const auto backup = now.find(ChangeExt(name, ".bak").string());
        // A master sorted first and then replaced again keeps the sorted version in its ".bak".
        const bool whole = isNew || SameLineSet(content, before->second);
        EXPECT_TRUE(whole && backup != now.end() && SameLineSet(backup->second, before->second))
            << label << ": " << name << " lost its previous content; now:\n" << content.substr(0, 200);
      } else if (name.ends_with(".bak")) {
        const auto target = start_.find(ChangeExt(name, ".txt").string());
        EXPECT_TRUE(isNew || (target != start_.end() && SameLineSet(content, target->second)))
            << label << ": " << name << " holds no previous content";
      } else {
        EXPECT_TRUE(isNew) << label << ": " << name << " is a work file or an incomplete result; now:\n"
                           << content.substr(0, 200);
      }
    }
    for (const auto& [name, content] : start_)
      EXPECT_TRUE(now.count(name)) << label << ": " << name << " is gone";
  }

  TFolders folders_;
  TFiles start_;
};

struct TFaultKind {
  TOp Op;
  int Error;
  const char* Name;
};

const TFaultKind kFaults[] = {
    {TOp::Write, ENOSPC, "write"}, {TOp::Fsync, EIO, "fsync"}, {TOp::Rename, EIO, "rename"},
    {TOp::Link, EIO, "link"},      {TOp::Open, EIO, "open"},   {TOp::Read, EIO, "read"},
};

// The calls to fail: every one up to kMaxPoints, else that many spread evenly (first and last
// included).
std::vector<int> FaultPoints(int calls) {
  constexpr int kMaxPoints = 40;
  std::vector<int> points;
  if (calls <= kMaxPoints) {
    for (int n = 1; n <= calls; ++n) points.push_back(n);
  } else {
    for (int k = 0; k < kMaxPoints; ++k) points.push_back(1 + static_cast<int>(int64_t{k} * (calls - 1) / (kMaxPoints - 1)));
  }
  return points;
}

TEST_P(FaultInjectionTest, EveryFailingCallLeavesTheUsersFilesWhole) {
  test::TFaultyFileSystem counter;
  const TOutcome cleanRun = RunOnce(&counter);
  ASSERT_FALSE(cleanRun.Failed) << cleanRun.Error;
  ASSERT_TRUE(cleanRun.Message.find("\r\nProcess completed.") != std::string::npos) << cleanRun.Message;
  const TFiles clean = DataFiles();
  ASSERT_NE(clean, start_) << "the action changed nothing: the row does not exercise it";
  const std::string failedMessage = cleanRun.Message.substr(0, cleanRun.Message.find("\r\n")) + "\r\nProcess failed.";

  int faultsHit = 0;
  for (const TFaultKind& fault : kFaults) {
    for (const int nth : FaultPoints(counter.Calls(fault.Op, ""))) {
      std::ostringstream label;
      label << fault.Name << " #" << nth << " fails";
      test::TFaultyFileSystem faulty;
      faulty.Fail(fault.Op, "", nth, fault.Error);
      const TOutcome outcome = RunOnce(&faulty);
      if (!outcome.Failed) {
        // The failure was tolerated (or a thread's calls came in another order): the run must
        // then be complete.
        EXPECT_EQ(DataFiles(), clean) << label.str() << ": completed with other files";
        EXPECT_EQ(ListDir(folders_.Temp), std::vector<std::string>()) << label.str();
        continue;
      }
      ++faultsHit;
      EXPECT_EQ(outcome.Message, failedMessage) << label.str() << ": " << outcome.Error;
      EXPECT_NE(outcome.Error.find("System Error."), std::string::npos) << label.str() << ": " << outcome.Error;
      ExpectNothingLost(clean, label.str());
      if (HasFailure()) return;  // one broken point is enough to read
    }
  }
  EXPECT_GT(faultsHit, 0);
}

// A link that the file system does not support (EPERM) is not an error: the backup is copied.
TEST_P(FaultInjectionTest, UnsupportedLinksFallBackToCopies) {
  const TOutcome cleanRun = RunOnce(nullptr);
  ASSERT_FALSE(cleanRun.Failed) << cleanRun.Error;
  const TFiles clean = DataFiles();
  test::TFaultyFileSystem faulty;
  faulty.Fail(TOp::Link, "", 0, EPERM);
  const TOutcome outcome = RunOnce(&faulty);
  EXPECT_FALSE(outcome.Failed) << outcome.Error;
  EXPECT_EQ(DataFiles(), clean);
  EXPECT_EQ(ListDir(folders_.Temp), std::vector<std::string>());
}

void PrintTo(const TActionRow& row, std::ostream* out) { *out << row.Name; }

INSTANTIATE_TEST_SUITE_P(Actions, FaultInjectionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<TActionRow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace brenvik
