// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FaultRowTest.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"
#include "support/FaultyFileSystem.h"

namespace brenvik::test {

namespace {

using TOp = TFaultyFileSystem::TOp;

// Splits on '\n' only, so a CR before it stays part of the line; a last line without a newline is
// still kept, and text ending in a newline gives no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when both texts hold the same distinct lines (a sort, de-duplication or shuffle of one
// gives the other): no line lost, none cut short.
bool SameLineSet(const std::string& a, const std::string& b) {
  const auto la = Lines(a), lb = Lines(b);
  // Duplicates collapse in the sets, so "x\nx\n" and "x\n" compare equal: only which distinct
  // lines appear matters, not how often.
  return std::set<std::string>(la.begin(), la.end()) == std::set<std::string>(lb.begin(), lb.end());
}

// One kind of injected failure: the call to fail, the errno it fails with, and the label that
// starts each case's message.
struct TFaultKind {
  TOp Op;
  int Error;
  const char* Name;
};

// The main check tries the kinds in this order; writes fail with ENOSPC, the rest with EIO. Unlink
// is not listed, so it is never failed here.
const TFaultKind kFaults[] = {
    {TOp::Write, ENOSPC, "write"}, {TOp::Fsync, EIO, "fsync"}, {TOp::Rename, EIO, "rename"},
    {TOp::Link, EIO, "link"},      {TOp::Open, EIO, "open"},   {TOp::Read, EIO, "read"},
};

// Chooses the 1-based call numbers to fail; zero calls give no points.
std::vector<int> FaultPoints(int calls, int maxPoints) {
  std::vector<int> points;
  if (calls <= maxPoints) {
    for (int n = 1; n <= calls; ++n) points.push_back(n);
  } else {
    // Spreads maxPoints points over 1..calls with both ends included; int64_t keeps k * (calls -
    // 1) from overflowing. Example: calls 100, maxPoints 5 gives 1, 1+99/4=25, 1+198/4=50,
    // 1+297/4=75 and 1+396/4=100.
    for (int k = 0; k < maxPoints; ++k)
      points.push_back(1 + static_cast<int>(int64_t{k} * (calls - 1) / (maxPoints - 1)));
  }
  return points;
}

}  // namespace

// Lets gtest print a parameter row as its name.
void PrintTo(const TFaultRow& row, std::ostream* out) {
  *out << row.Name;
}

void Inputs(TMailListUtils& engine, const TFolders& folders, std::initializer_list<const char*> names) {
  for (const char* name : names) engine.InputFiles.push_back({folders(name), false});
}

void TFaultRowTest::SetUp() {
  TTempDirTest::SetUp();
  // Same order as the members of TFolders: data, TEMP, program.
  folders_ = {Path("data"), Path("TEMP"), ProgramDir()};
}

// Every run starts from the same state (data and TEMP wiped, start files rewritten, the same
// seed), so the counting run and each faulty run make their calls in the same sequence.
TFaultRowTest::TOutcome TFaultRowTest::RunOnce(IFileSystem* fileSystem) {
  std::filesystem::remove_all(folders_.Data);
  std::filesystem::remove_all(folders_.Temp);
  std::filesystem::create_directories(folders_.Data);
  for (const auto& [name, content] : start_) WriteFile(folders_.Data / name, content);
  SetFixedRandomSeed(20261214);
  TMailListUtils engine;
  engine.ApplyOptions();
  engine.TempDir = folders_.Temp;
  engine.ReadBlockSize = 512;   // several blocks per input
  engine.OutBlockSize = 512;    // several writes per output
  engine.MaxLinesForSort = 40;  // several sort runs, merged through work files
  engine.MaxLineLength = 200;
  // Configure comes before the row's setup, so the setup can build on what it set.
  Configure(engine);
  Row().Setup(engine, folders_);
  TOutcome outcome;
  std::unique_ptr<TScopedFileSystem> scoped;
  // The file system is installed only around the action, so laying out the start files is neither
  // counted nor failed.
  if (fileSystem) scoped = std::make_unique<TScopedFileSystem>(*fileSystem);
  try {
    (engine.*Row().Run)(nullptr, nullptr);
  } catch (const std::exception& error) {
    outcome.Failed = true;
    outcome.Error = ExceptionText(error);
  }
  // Uninstalled before the seed is dropped and before DataFiles reads the results.
  scoped.reset();
  SetFixedRandomSeed(std::nullopt);
  // Read after a failed run too; the caller compares it with the expected "Process failed." text.
  outcome.Message = engine.Process->Message;
  return outcome;
}

// A std::map, so the files come out sorted by name; ExpectCleanResult relies on that to compare
// two of them entry by entry.
TFiles TFaultRowTest::DataFiles() const {
  TFiles files;
  for (const auto& name : ListDir(folders_.Data)) files[name] = ReadFile(folders_.Data / name);
  return files;
}

// Sorting keeps duplicates, so unlike SameLineSet the number of each line must also match.
bool TFaultRowTest::SameResult(const std::string& a, const std::string& b) const {
  if (!Row().OrderFree) return a == b;
  auto la = Lines(a), lb = Lines(b);
  std::sort(la.begin(), la.end());
  std::sort(lb.begin(), lb.end());
  return la == lb;
}

void TFaultRowTest::ExpectCleanResult(const TFiles& clean, const std::string& label) {
  const TFiles now = DataFiles();
  // With equal sizes, walking both sorted maps in step pairs the same names, or finds the first
  // difference.
  bool same = now.size() == clean.size();
  for (auto a = now.begin(), b = clean.begin(); same && a != now.end(); ++a, ++b)
    same = a->first == b->first && SameResult(a->second, b->second);
  EXPECT_TRUE(same) << label << ": completed with other files";
  EXPECT_EQ(ListDir(folders_.Temp), std::vector<std::string>()) << label;
}

// A file the run had already finished replacing in an earlier step (an input or master sorted
// in place first) may keep that whole new content; its previous content is then in its ".bak".
void TFaultRowTest::ExpectNothingLost(const TFiles& clean, const std::string& label) {
  EXPECT_EQ(ListDir(folders_.Temp), std::vector<std::string>()) << label << ": work files left in TEMP";
  const TFiles now = DataFiles();
  for (const auto& [name, content] : now) {
    const auto before = start_.find(name);
    const auto after = clean.find(name);
    // True when the file holds exactly what the undisturbed run leaves under that name.
    const bool isNew = after != clean.end() && SameResult(content, after->second);
    if (before != start_.end()) {
      // An untouched start file passes; a changed one needs a whole content and a ".bak" with the
      // previous lines.
      if (content == before->second) continue;
      const auto backup = now.find(ChangeExt(name, ".bak").string());
      // A master sorted first and then replaced again keeps the sorted version in its ".bak".
      const bool whole = isNew || SameLineSet(content, before->second);
      EXPECT_TRUE(whole && backup != now.end() && SameLineSet(backup->second, before->second))
          << label << ": " << name << " lost its previous content; now:\n"
          << content.substr(0, 200);
    } else if (name.ends_with(".bak")) {
      const auto target = start_.find(ChangeExt(name, ".txt").string());
      EXPECT_TRUE(isNew || (target != start_.end() && SameLineSet(content, target->second)))
          << label << ": " << name << " holds no previous content";
    } else {
      // Any other file must be one the clean run also produces, with the same content.
      EXPECT_TRUE(isNew) << label << ": " << name << " is a work file or an incomplete result; now:\n"
                         << content.substr(0, 200);
    }
  }
  // No start file may have disappeared.
  for (const auto& [name, content] : start_)
    EXPECT_TRUE(now.count(name)) << label << ": " << name << " is gone";
}

void TFaultRowTest::ExpectEveryFailingCallLeavesTheFilesWhole(int maxPoints) {
  TFaultyFileSystem counter;
  // A rule-free TFaultyFileSystem only logs, giving the call counts of an undisturbed run.
  const TOutcome cleanRun = RunOnce(&counter);
  ASSERT_FALSE(cleanRun.Failed) << cleanRun.Error;
  ASSERT_TRUE(cleanRun.Message.find("\r\nProcess completed.") != std::string::npos) << cleanRun.Message;
  const TFiles clean = DataFiles();
  // An action that changes nothing would pass every check without testing anything.
  ASSERT_NE(clean, start_) << "the action changed nothing: the row does not exercise it";
  // The clean message's first line with "Process failed." after it: "A\r\nProcess completed."
  // gives "A\r\nProcess failed.".
  const std::string failedMessage =
      cleanRun.Message.substr(0, cleanRun.Message.find("\r\n")) + "\r\nProcess failed.";

  int faultsHit = 0;
  for (const TFaultKind& fault : kFaults) {
    // The empty filter is found in every name, so this counts each call of the kind on any file.
    for (const int nth : FaultPoints(counter.Calls(fault.Op, ""), maxPoints)) {
      std::ostringstream label;
      label << fault.Name << " #" << nth << " fails";
      TFaultyFileSystem faulty;
      faulty.Fail(fault.Op, "", nth, fault.Error);
      const TOutcome outcome = RunOnce(&faulty);
      if (!outcome.Failed) {
        // The failure was tolerated (or a thread's calls came in another order): the run must
        // then be complete.
        ExpectCleanResult(clean, label.str());
      } else {
        ++faultsHit;
        EXPECT_EQ(outcome.Message, failedMessage) << label.str() << ": " << outcome.Error;
        EXPECT_NE(outcome.Error.find("System Error."), std::string::npos)
            << label.str() << ": " << outcome.Error;
        ExpectNothingLost(clean, label.str());
      }
      // Stops at the first point with a failure instead of running the rest.
      if (HasFailure()) return;  // one broken point is enough to read
    }
  }
  // At least one injected failure must actually have made a run fail.
  EXPECT_GT(faultsHit, 0);
}

void TFaultRowTest::ExpectUnsupportedLinksFallBackToCopies() {
  // No file system installed: the reference result.
  const TOutcome cleanRun = RunOnce(nullptr);
  ASSERT_FALSE(cleanRun.Failed) << cleanRun.Error;
  const TFiles clean = DataFiles();
  TFaultyFileSystem faulty;
  // nth 0 makes every link, on any name, fail with EPERM.
  faulty.Fail(TOp::Link, "", 0, EPERM);
  const TOutcome outcome = RunOnce(&faulty);
  EXPECT_FALSE(outcome.Failed) << outcome.Error;
  ExpectCleanResult(clean, "links unsupported");
}

}  // namespace brenvik::test
