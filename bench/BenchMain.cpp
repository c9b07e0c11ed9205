// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-bench: runs one engine operation with its parameter fields given as name=value
// arguments, so actions can be measured side by side with the tools a user would otherwise use.
//
//   brenvik-bench <operation> [Field=value ...] [input files ...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/DomainTables.h"
#include "cleaning/ReplaceMacros.h"
#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"

namespace {

using brenvik::TMailListUtils;
using TOperationRunner = std::function<int(TMailListUtils&)>;

// "a,b,c" as its entries.
std::vector<std::string> SplitList(const std::string& value) {
  // Every comma starts a new entry, so empty pieces are kept: "a,,b" gives "a", "", "b", and "a,"
  // gives "a" and "".
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
    entries.push_back(value.substr(start, comma - start));
  // The text after the last comma is always added, so an empty value yields one empty entry, not
  // an empty list.
  entries.push_back(value.substr(start));
  return entries;
}

// Sets one engine field from "Name=value"; returns false for an unknown name.
bool SetField(TMailListUtils& engine, std::string_view name, const std::string& value) {
  // Parses decimal digits up to the first non-digit, so "64k" gives 64 and text with no leading
  // digits gives 0; narrower fields then take the result through a cast.
  const auto number = [&] { return std::strtoull(value.c_str(), nullptr, 10); };
  // Only these three exact spellings turn a flag on; anything else, including "TRUE", "yes" or an
  // empty value, turns it off.
  const auto flag = [&] { return value == "1" || value == "true" || value == "on"; };
  // Names are matched exactly and case-sensitively. A repeated name overwrites the earlier value,
  // except FilterDomainFile, which appends. Some names set more than one field ("Sort" sets both
  // sort flags, "SplitLines" sets SplitMin and SplitMax alike), and VerifyDomainLists stores the
  // inverse of its flag.
  if (name == "ReadBlockSize")
    engine.ReadBlockSize = number();
  else if (name == "OutBlockSize")
    engine.OutBlockSize = number();
  else if (name == "MaxLineLength")
    engine.MaxLineLength = number();
  else if (name == "MaxLinesForSort")
    engine.MaxLinesForSort = number();
  else if (name == "MaxMemForSort")
    engine.MaxMemForSort = number();
  else if (name == "TempDir")
    engine.TempDir = value;
  else if (name == "OutputFile")
    engine.OutputFile = value;
  else if (name == "RemoveBackupFiles")
    engine.RemoveBackupFiles = flag();
  else if (name == "KeepHeaders")
    engine.KeepHeaders = flag();
  else if (name == "MultiColumn")
    engine.MultiColumn = flag();
  else if (name == "SortByDomain")
    engine.SortByDomain = flag();
  else if (name == "DuplicateMode")
    engine.DuplicateMode = static_cast<uint8_t>(number());
  else if (name == "CountDuplicatesMode")
    engine.CountDuplicatesMode = static_cast<int>(number());
  else if (name == "SortByColumn")
    engine.SortByColumn = static_cast<int>(number());
  else if (name == "CountFormat")
    engine.CountFormat = static_cast<int>(number());
  else if (name == "MaxAddressLength")
    engine.Recognition.AddressRules.MaxAddressLength = static_cast<int32_t>(number());
  else if (name == "NoDuplicateDomains")
    engine.Recognition.AddressRules.NoDuplicateDomains = flag();
  else if (name == "AllowAolSpaces")
    engine.Recognition.AddressRules.AllowAolSpaces = flag();
  else if (name == "Sort")
    engine.Clean.Sort = engine.Extract.Sort = flag();
  else if (name == "FirstIpOnly")
    engine.Extract.FirstIpOnly = flag();
  else if (name == "EmailDomainsOnly")
    engine.Extract.EmailDomainsOnly = flag();
  else if (name == "SuppressWww")
    engine.Extract.SuppressWww = flag();
  else if (name == "SplitBySuffix")
    engine.Extract.SplitBySuffix = flag();
  else if (name == "CountMode")
    engine.Count.CountMode = static_cast<uint8_t>(number());
  else if (name == "SortByNumber")
    engine.Count.SortByNumber = flag();
  else if (name == "MasterFile")
    engine.MasterFile = value;
  else if (name == "RemovedFile")
    engine.RemovedFile = value;
  else if (name == "SortInputFiles")
    engine.SortInputFiles = flag();
  else if (name == "SortMasterFile")
    engine.SortMasterFile = flag();
  else if (name == "DigestType")
    engine.DigestType = static_cast<int>(number());
  else if (name == "LowerCaseBeforeHashing")
    engine.LowerCaseBeforeHashing = flag();
  else if (name == "CustomDelimiters")
    engine.CustomDelimiters = value;
  else if (name == "SplitMode")
    engine.SplitMode = static_cast<uint8_t>(number());
  else if (name == "SplitLines")
    engine.SplitMin = engine.SplitMax = number();
  else if (name == "SplitParts")
    engine.SplitParts = number();
  else if (name == "SplitOutput")
    engine.SetSplitOutput(value);
  else if (name == "MiscMode")
    engine.Misc.Mode = static_cast<int>(number());
  else if (name == "MiscSort")
    engine.Misc.Sort = flag();
  else if (name == "ReplaceText")
    engine.Misc.ReplaceText = brenvik::ExpandSpecialCharacters(value);
  else if (name == "SearchText")
    engine.Misc.SearchText = brenvik::ExpandSpecialCharacters(value);
  else if (name == "FilterRemoveMode")
    engine.Filter.RemoveMode = flag();
  else if (name == "FilterDomainFile")
    engine.Filter.DomainFiles.push_back(value);  // repeat for several
  else if (name == "FilterStringsFile")
    engine.FilterStringsFile = value;
  else if (name == "FilterAtBoundary")
    engine.Filter.AtBoundary = flag();
  else if (name == "FilterDotBoundary")
    engine.Filter.DotBoundary = flag();
  else if (name == "FilterThreads")
    engine.Filter.Threads = static_cast<int>(number());
  else if (name == "SeparateMode")
    engine.Separate.Mode = static_cast<uint8_t>(number());
  else if (name == "OutputDir")
    engine.Separate.OutputDir = value;
  else if (name == "MiscFile")
    engine.Separate.MiscFile = value;
  else if (name == "AnyDomain")
    engine.Separate.AnyDomain = flag();
  else if (name == "CountryCodes")
    engine.Separate.CountryCodes = flag();
  else if (name == "SeparateDomains")
    engine.Separate.Domains = SplitList(value);
  else if (name == "FieldNumber")
    engine.Separate.FieldNumber = static_cast<int>(number());
  else if (name == "PacketSize")
    engine.Separate.PacketSize = number();
  else if (name == "DomainThreshold")
    engine.Separate.DomainThreshold = number();
  else if (name == "MaxLinesPerFile")
    engine.Separate.MaxLinesPerFile = number();
  else if (name == "VerifyDomainLists")
    engine.VerifyDomain.VerifyEmails = !flag();
  else if (name == "GoodFile")
    engine.VerifyDomain.GoodFile = value;
  else if (name == "BadFile")
    engine.VerifyDomain.BadFile = value;
  else if (name == "CheckThreads")
    engine.VerifyDomain.Threads = static_cast<int>(number());
  else if (name == "DnsServer")
    engine.VerifyDomain.DnsServers = {value};
  else if (name == "DnsTimeoutMs")
    engine.VerifyDomain.DnsTimeoutMs = static_cast<int>(number());
  else if (name == "DnsRetries")
    engine.VerifyDomain.DnsRetries = static_cast<int>(number());
  else if (name == "SaveResolved")
    engine.VerifyDomain.SaveResolved = flag();
  else if (name == "AutoDetectMemory") {
    // Only a true value acts; "AutoDetectMemory=0" leaves both limits alone. Order matters: a
    // later MaxLinesForSort or MaxMemForSort argument overrides the detected limits, and the
    // detected limits override earlier ones.
    if (flag()) {
      const auto limits = brenvik::AutoDetectSortLimits(brenvik::PhysicalMemoryBytes());
      engine.MaxLinesForSort = static_cast<uint64_t>(limits.MaxLinesForSort);
      engine.MaxMemForSort = static_cast<uint64_t>(limits.MaxMemForSort);
    }
  } else
    return false;
  // Reached for every known name, including AutoDetectMemory=0, which changes nothing but is still
  // accepted.
  return true;
}

// Counts lines through the real block reader and line assembly.
int CountLines(TMailListUtils& engine) {
  // Summed over all input files, so several inputs print one combined total.
  uint64_t lines = 0;
  // The reading runs inside RunProcess under the "Count Lines" stage; the lambda returns an empty
  // string once every input has been read.
  engine.RunProcess(nullptr, nullptr, "Count Lines", [&] {
    for (const auto& input : engine.InputFiles) {
      brenvik::TBlockReadRequest request;
      request.FileName = input.Name;
      request.StageText = "file \"" + input.Name.string() + "\"\r\nCounting...";
      // Each line the reader assembles bumps the counter; the line's pointer and length are
      // ignored.
      engine.ProcessFileLinesWith(request, [&](char*, size_t) {
        ++lines;
        return false;
      });
    }
    return std::string();
  });
  // The total goes to stdout, unlike every other report here, so it can be captured apart from the
  // stage lines on stderr.
  std::printf("%llu\n", static_cast<unsigned long long>(lines));
  return 0;
}

// The Sort Lists action; prints what the sorter did for the last input (runs sorted in memory,
// run files written, merge passes) to stderr.
int SortLists(TMailListUtils& engine) {
  engine.SortLists(nullptr, nullptr);
  // A failed run exits with 1 and prints no sorter figures.
  if (engine.Process->Failed) return 1;
  // When the engine holds no sorter after the action, nothing is printed and the exit code is
  // still 0.
  const brenvik::TTextSort* sorter = engine.Sorter.get();
  if (sorter)
    std::fprintf(stderr, "SortLists: MaxLines=%llu MaxMem=%llu runs=%llu run_files=%llu merge_passes=%llu\n",
                 static_cast<unsigned long long>(engine.MaxLinesForSort),
                 static_cast<unsigned long long>(engine.MaxMemForSort),
                 static_cast<unsigned long long>(sorter->RunCount),
                 static_cast<unsigned long long>(sorter->RunFileCount),
                 static_cast<unsigned long long>(sorter->MergePassCount));
  return 0;
}

// Extract And Clean's block scanner alone (no sort): every input through the block reader and
// ExtractAddressesFromBlock into OutputFile; prints the counts to stderr.
int ExtractAddresses(TMailListUtils& engine) {
  // The steps run in a fixed order: the output file is opened and BeginAddressRun called before
  // any block, then every input's blocks, then FlushOutBuffer and EndAddressRun before the file is
  // closed, so buffered output is written before Close.
  engine.RunProcess(nullptr, nullptr, "Extract And Clean", [&] {
    engine.OutFile->Open(engine.OutputFile);
    engine.BeginAddressRun();
    for (const auto& input : engine.InputFiles) {
      brenvik::TBlockReadRequest request;
      request.FileName = input.Name;
      // Character filtering is requested here but not in CountLines, so the two operations read
      // their inputs differently.
      request.FilterChars = true;
      request.StageText = "file \"" + input.Name.string() + "\"\r\nExtracting...";
      // Each block is handed to ExtractAddressesFromBlock, and its return value is passed straight
      // back to ProcessFileBlocks.
      engine.ProcessFileBlocks(
          request, [&](brenvik::TBlock& block) { return engine.ExtractAddressesFromBlock(block); });
    }
    engine.FlushOutBuffer();
    engine.EndAddressRun();
    engine.OutFile->Close();
    return std::string();
  });
  // Failure is read from the process state after RunProcess returns; a failed run prints no
  // counts.
  if (engine.Process->Failed) return 1;
  // Bytes written come from the output file and duplicates from the recognition counter, both read
  // after the file is closed.
  std::fprintf(stderr, "ExtractAddresses: bytes_written=%llu duplicates=%llu\n",
               static_cast<unsigned long long>(engine.OutFile->BytesWritten()),
               static_cast<unsigned long long>(engine.Recognition.DuplicatesCount));
  return 0;
}

// Count Addresses; the result rows go to OutputFile when it is set (to compare them), the
// totals to stderr.
int CountAddresses(TMailListUtils& engine) {
  // The rows and totals are read from CountResults after the action returns.
  engine.CountAddresses(nullptr, nullptr);
  if (engine.Process->Failed) return 1;
  const brenvik::TCountResults& results = engine.CountResults;
  // With no OutputFile, the rows are not written at all; otherwise each row becomes one line in a
  // separate TOutFile, not the engine's own OutFile.
  if (!engine.OutputFile.empty()) {
    brenvik::TOutFile out;
    out.Open(engine.OutputFile);
    for (const auto& row : results.Rows) out.WriteLine(row);
    out.Close();
  }
  // The totals are printed whether or not the rows were written.
  std::fprintf(
      stderr, "CountAddresses: total=%llu domains=%llu too_long=%llu no_at=%llu\n",
      static_cast<unsigned long long>(results.Total), static_cast<unsigned long long>(results.DomainCount),
      static_cast<unsigned long long>(results.TooLong), static_cast<unsigned long long>(results.NoAt));
  return 0;
}

// Runs one engine action and prints its closing message to stderr.
template <void (TMailListUtils::*Action)(brenvik::TMLThread*, brenvik::IProcessOwner*)>
int RunAction(TMailListUtils& engine) {
  (engine.*Action)(nullptr, nullptr);
  // A failed action exits with 1 and prints nothing; otherwise the action's closing message goes
  // to stderr and the exit code is 0.
  if (engine.Process->Failed) return 1;
  std::fprintf(stderr, "%s\n", engine.Process->Message.c_str());
  return 0;
}

// Extract Domains with the built-in top-level-domain and suffix lists (or the user copies
// beside the program).
int ExtractDomains(TMailListUtils& engine) {
  // Both lists are set on the recognition tables before the action runs, each loaded with the
  // program directory as the place to look.
  brenvik::TDomainTables& tables = engine.Recognition.DomainTables;
  tables.SetTopLevelDomains(
      LoadReferenceList(brenvik::TReferenceList::TopLevelDomains, brenvik::ProgramDir()));
  tables.SetDomainSuffixes(LoadReferenceList(brenvik::TReferenceList::DomainSuffixes, brenvik::ProgramDir()));
  return RunAction<&TMailListUtils::ExtractDomains>(engine);
}

// Verify Domains; prints to stderr the domains checked per second over the whole check pass
// and, when the list lasts that long, once every checking thread runs (they start 100 ms apart),
// both measured from the check pass's progress.
int VerifyDomains(TMailListUtils& engine) {
  using TClock = std::chrono::steady_clock;
  // One 100 ms step per checking thread: with Threads=8 the last thread starts about 800 ms into
  // the pass; with 0 threads the length is zero.
  const auto rampLength = std::chrono::milliseconds(100) * engine.VerifyDomain.Threads;
  TClock::time_point passStart{}, rampTime{}, lastTime{};
  uint64_t rampPosition = 0, lastPosition = 0;
  bool inPass = false, rampSeen = false;
  // The stage printer installed in main is saved and called first, so stage lines keep printing
  // while the pass start is detected.
  const auto showStage = engine.Process->OnMessage;
  engine.Process->OnMessage = [&](brenvik::TMLProcess& process) {
    if (showStage) showStage(process);
    // The pass begins at the first message containing "Verifying"; inPass latches, so later
    // messages do not move passStart.
    if (!inPass && process.Message.find("Verifying") != std::string::npos) {
      inPass = true;
      passStart = TClock::now();
    }
  };
  // Called under the reader lock of the checking threads: one at a time.
  engine.Process->OnProgress = [&](brenvik::TMLProcess& process) {
    // Progress reported before the check pass starts is ignored.
    if (!inPass) return;
    const auto now = TClock::now();
    // The first progress call at or after the ramp length records the steady-state starting point;
    // it is recorded only once.
    if (!rampSeen && now - passStart >= rampLength) {
      rampSeen = true;
      rampTime = now;
      rampPosition = process.Position;
    }
    // Every call overwrites the last time and position, so both rates end at the last progress
    // report, not when VerifyDomains returns.
    lastTime = now;
    lastPosition = process.Position;
  };
  engine.VerifyDomains(nullptr, nullptr);
  if (engine.Process->Failed) return 1;
  // The domain count is the number of lines in the inputs as getline sees them; blank lines count
  // too.
  uint64_t bytes = 0, lines = 0;
  for (const auto& input : engine.InputFiles) {
    bytes += brenvik::FileSize(input.Name);
    std::ifstream in(input.Name);
    for (std::string line; std::getline(in, line);) ++lines;
  }
  // Progress positions are divided by this average to turn them into domains. Example: 1,000,000
  // bytes over 50,000 lines gives 20 bytes per domain. With no lines it falls back to 1.0.
  const double bytesPerDomain = lines ? static_cast<double>(bytes) / static_cast<double>(lines) : 1.0;
  // Domains done between the given point and the last progress report, divided by the seconds
  // between them. Example: 200,000 bytes at 20 bytes per domain over 2 s gives 5,000/s. Zero
  // elapsed time gives 0.
  const auto rate = [&](TClock::time_point from, uint64_t position) {
    const double seconds = std::chrono::duration<double>(lastTime - from).count();
    return seconds > 0 ? static_cast<double>(lastPosition - position) / bytesPerDomain / seconds : 0.0;
  };
  const double passSeconds = std::chrono::duration<double>(lastTime - passStart).count();
  std::fprintf(stderr, "VerifyDomains: domains=%llu pass=%.2fs pass_rate=%.0f/s threads_started=%d ",
               static_cast<unsigned long long>(lines), passSeconds, rate(passStart, 0),
               std::min(engine.VerifyDomain.Threads, 1 + static_cast<int>(passSeconds * 10)));
  // The steady rate is reported only when the ramp point was reached before the pass ended.
  if (rampSeen)
    std::fprintf(stderr, "steady_rate=%.0f/s\n", rate(rampTime, rampPosition));
  else
    std::fprintf(stderr, "steady_rate=n/a (done before all %d threads had started)\n",
                 engine.VerifyDomain.Threads);
  return 0;
}

// Built once, on the first call. The transparent comparator lets main look up a string_view
// without building a string, and the sorted keys make Usage list the operations alphabetically.
const std::map<std::string, TOperationRunner, std::less<>>& Operations() {
  static const std::map<std::string, TOperationRunner, std::less<>> operations = {
      {"CleanMailLists", RunAction<&TMailListUtils::CleanMailLists>},
      {"CountAddresses", CountAddresses},
      {"CountAddressesIntoFile", RunAction<&TMailListUtils::CountAddressesIntoFile>},
      {"CountLines", CountLines},
      {"ExtractAddresses", ExtractAddresses},
      {"ExtractDomains", ExtractDomains},
      {"ExtractIPs", RunAction<&TMailListUtils::ExtractIPs>},
      {"FilterAddresses", RunAction<&TMailListUtils::FilterAddresses>},
      {"MergeLists", RunAction<&TMailListUtils::MergeLists>},
      {"MiscConvertLineBreaks", RunAction<&TMailListUtils::MiscConvertLineBreaks>},
      {"MiscExtract", RunAction<&TMailListUtils::MiscExtract>},
      {"MiscReplace", RunAction<&TMailListUtils::MiscReplace>},
      {"RandomizeFiles", RunAction<&TMailListUtils::RandomizeFiles>},
      {"RemoveAddresses", RunAction<&TMailListUtils::RemoveAddresses>},
      {"SeparateAddresses", RunAction<&TMailListUtils::SeparateAddresses>},
      {"SortLists", SortLists},
      {"SplitFile", RunAction<&TMailListUtils::SplitFile>},
      {"VerifyDomains", VerifyDomains},
  };
  return operations;
}

// Returns 2, the same exit code as an unknown field, so a wrong command line is told apart from a
// failed run (1).
int Usage() {
  std::fprintf(stderr, "Usage: brenvik-bench <operation> [Field=value ...] [input files ...]\nOperations:");
  for (const auto& [name, runner] : Operations()) std::fprintf(stderr, " %s", name.c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // No operation name, or one not in the table, prints the usage text and exits.
  if (argc < 2) return Usage();
  const auto operation = Operations().find(std::string_view(argv[1]));
  if (operation == Operations().end()) return Usage();

  TMailListUtils engine;
  // ApplyOptions runs before any Name=value argument is applied, so every assignment from the
  // command line comes after whatever it sets.
  engine.ApplyOptions();
  // Stage changes with the elapsed time, so that a run shows where its time goes.
  const auto started = std::chrono::steady_clock::now();
  // Identical consecutive messages print only once, so repeated progress of one stage does not
  // flood stderr.
  std::string lastMessage;
  engine.Process->OnMessage = [&](brenvik::TMLProcess& process) {
    if (process.Message == lastMessage) return;
    lastMessage = process.Message;
    std::string text = process.Message;
    // Line breaks become spaces so each stage is one stderr line: "file \"a.txt\"\r\nCounting..."
    // prints as file "a.txt" followed by two spaces and Counting....
    for (auto& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    // Seconds since just before the handler was installed, so the field setup and the whole action
    // are inside the timeline.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "[%7.3f] %s\n", seconds, text.c_str());
  };
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    const auto eq = argument.find('=');
    // An argument is a field when it has '=' after its first character and no '/' before that '='.
    // "OutputFile=/tmp/x" is a field because its slash comes after the '='; "dir/a=b.txt" and "=x"
    // are input files.
    if (eq != std::string::npos && eq > 0 && argument.find('/') > eq) {
      // The name ends at the first '=' and the value is everything after it, so a value may itself
      // contain '='.
      if (!SetField(engine, std::string_view(argument).substr(0, eq), argument.substr(eq + 1))) {
        std::fprintf(stderr, "brenvik-bench: unknown field %s\n", argument.substr(0, eq).c_str());
        return 2;
      }
    } else {
      // Input files keep command-line order, and fields and files may be mixed in any order.
      engine.InputFiles.push_back({argument, false});
    }
  }
  // Single-input actions (Split File) read InputFile.
  if (!engine.InputFiles.empty()) engine.InputFile = engine.InputFiles.front().Name;
  // Any std::exception escaping the operation is printed through ExceptionText and exits with 1.
  try {
    return operation->second(engine);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brenvik-bench: %s\n", brenvik::ExceptionText(error).c_str());
    return 1;
  }
}
