// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One action that replaces files, run again and again with one file-system call failing: the
// 1st, 2nd, ... write (ENOSPC), rename, link, fsync, open or read (EIO). Whatever fails, the
// user's files must come out of it whole:
//   - the run either fails ("Process failed." and the error raised to the worker, which shows
//     it) or completes with exactly the files of an undisturbed run;
//   - after a failure every file that existed holds its previous content, or the new complete
//     content with the previous one in its ".bak"; a file the run created is complete;
//   - no work file is left, neither in TEMP nor beside the targets.
// A test file lists its actions as rows and derives its parameterized fixture from
// TFaultRowTest; the checks are the same for every table.

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "engine/MailListUtils.h"
#include "support/TestDir.h"

namespace brenvik::test {

using TFiles = std::map<std::string, std::string>;  // name in the data folder -> content

// Where a row's files live; passed to the row's setup.
struct TFolders {
  std::filesystem::path Data, Temp, Program;
  TFileName operator()(const char* name) const { return Data / name; }
};

// One action under test: how the page would set the engine up, and the operation to run.
struct TFaultRow {
  const char* Name;
  void (*Setup)(TMailListUtils&, const TFolders&);
  void (TMailListUtils::*Run)(TMLThread*, IProcessOwner*);
  // The action's lines come out in the order its parallel work finishes: a completed run must
  // give the clean run's lines, in any order.
  bool OrderFree = false;
};

void PrintTo(const TFaultRow& row, std::ostream* out);

// Adds `names` (in the data folder) to the engine's input list.
void Inputs(TMailListUtils& engine, const TFolders& folders, std::initializer_list<const char*> names);

class TFaultRowTest : public TTempDirTest {
 protected:
  // Lays out `start` in the data folder before every run.
  void SetUp() override;

  virtual const TFaultRow& Row() const = 0;
  // Called on every run's engine before the row's setup (servers' addresses, for example).
  virtual void Configure(TMailListUtils&) {}

  // The main check: a clean run, then one run per failing call, at most `maxPoints` calls of
  // each kind (every one up to that, else spread evenly with the first and last included).
  void ExpectEveryFailingCallLeavesTheFilesWhole(int maxPoints);
  // A link the file system does not support (EPERM) is no error: backups are copied.
  void ExpectUnsupportedLinksFallBackToCopies();

  TFolders folders_;
  TFiles start_;

 private:
  struct TOutcome {
    bool Failed = false;
    std::string Error, Message;
  };
  // Lays out the start files, runs the row's action once (under `fileSystem` when given).
  TOutcome RunOnce(IFileSystem* fileSystem);
  TFiles DataFiles() const;
  // The data folder after a completed run equals `clean` (lines in any order for OrderFree rows).
  void ExpectCleanResult(const TFiles& clean, const std::string& label);
  // The data folder after a run that failed with `label`'s fault.
  void ExpectNothingLost(const TFiles& clean, const std::string& label);
  bool SameResult(const std::string& a, const std::string& b) const;
};

}  // namespace brenvik::test
