// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/AddressRecognition.h"
#include "cleaning/CleanSettings.h"
#include "cleaning/ExtractSettings.h"
#include "cleaning/MiscSettings.h"
#include "engine/io/BlockReader.h"
#include "engine/io/FileOps.h"
#include "engine/io/LineAssembler.h"
#include "engine/io/OutFile.h"
#include "engine/runtime/MLProcess.h"
#include "engine/runtime/MLThread.h"
#include "engine/sort/TextSort.h"
#include "listops/AddressEndingList.h"
#include "listops/CountResults.h"
#include "listops/FieldCorrelator.h"
#include "listops/FilterSettings.h"
#include "listops/ListProducerSettings.h"
#include "listops/SeparateSettings.h"
#include "netverify/VerifyDomainsSettings.h"
#include "netverify/VerifyEmailsSettings.h"
#include "settings/EngineOptions.h"

namespace brenvik {

class ISyncInvoker;
class TKaruBridge;

// One entry of the input list: a file named by the user, or one found by expanding a
// directory of the list (only those may be skipped when they cannot be opened).
struct TInputFile {
  TFileName Name;
  bool FromDirectory = false;
};

// The engine's operations shared by every caller.
class IMailListUtils {
 public:
  virtual ~IMailListUtils() = default;
  // Takes the stored options and resets the per-action fields several actions share.
  virtual void ApplyOptions() = 0;
  virtual void AddActiveOutput(const TFileName& name) = 0;
  virtual bool IsActiveOutput(const TFileName& name) const = 0;
  virtual void ClearActiveOutputs() = 0;
  virtual TMLProcess& GetProcess() = 0;
};

// The engine: one object for the whole program run. Every action is one of its operations,
// taking (thread, owner); its parameters are the fields below, set by the page (on the
// user-interface thread) before the start. While an action runs its worker owns the object;
// other threads only call Terminate() and the ActiveOutputs operations.
class TMailListUtils : public IMailListUtils {
 public:
  static constexpr size_t kDefaultBlockSize = 655360;

  TMailListUtils();
  ~TMailListUtils() override;
  TMailListUtils(const TMailListUtils&) = delete;
  TMailListUtils& operator=(const TMailListUtils&) = delete;

  // --- IMailListUtils
  void ApplyOptions() override;
  void AddActiveOutput(const TFileName& name) override;
  bool IsActiveOutput(const TFileName& name) const override;
  void ClearActiveOutputs() override;
  TMLProcess& GetProcess() override { return *Process; }
  void Terminate() { Process->Terminate(true); }

  // The invoker that hands notifications to the user-interface thread.
  void SetInvoker(ISyncInvoker* invoker) { Process->SetInvoker(invoker); }

  // --- shared parameter and working fields
  std::unique_ptr<TMLProcess> Process;
  std::unique_ptr<TOutFile> OutFile, OutFile2, OutFile3;
  std::vector<char> OutBuffer;  // OutBlockSize bytes
  size_t OutLength = 0;
  uint64_t LinesDone = 0;
  std::vector<TInputFile> InputFiles;
  TFileName InputFile;
  TFileName OutputFile;  // empty: replace the input in place
  std::string CurrentFileName;
  std::string HeaderLine;
  bool MultiColumn = false;
  char Delimiter = ',';
  uint8_t DuplicateMode = 0;
  bool SortByDomain = false;
  int CountDuplicatesMode = 0;

  // Options (taken from the stored options by ApplyOptions).
  // The options the user stored (the Options dialog's values); not owned, must outlive the
  // engine. Null: ApplyOptions leaves the option fields as they are.
  const TEngineOptions* StoredOptions = nullptr;
  TFileName TempDir;
  size_t ReadBlockSize = kDefaultBlockSize;
  size_t OutBlockSize = kDefaultBlockSize;
  size_t MaxLineLength = 2048;
  uint64_t MaxLinesForSort = 200000;
  uint64_t MaxMemForSort = 8000000;
  bool SkipUsedFiles = false;
  bool RemoveBackupFiles = false;
  bool KeepHeaders = false;
  bool QuickSort = false;  // always off: the in-buffer sort mode is not built

  // Character work of the block reader (the address rules fill them).
  std::unique_ptr<unsigned char[]> TranslationTable;  // 256 entries
  std::unique_ptr<bool[]> SkipCharTable;              // 256 entries
  bool SkipCharsActive = false;

  // --- address recognition and record cleaning (cleaning/AddressRecognition.h): the address
  // rules, record options, domain tables and the scanners' per-run state. The operations below
  // are defined in cleaning/actions/MailListUtilsAddress.cpp.
  TAddressRecognition Recognition{[this](const std::string& line) { Process->Log(line); }};
  // "Skip characters that don't match": fills SkipCharTable and SkipCharsActive.
  void SetSkipCharacters(std::string_view pattern);
  // Starts a run of the scanners writing to OutBuffer/OutFile, rejected texts to OutFile2 when
  // it is open, with the file-name column of Recognition.RecordOptions; EndAddressRun writes the
  // rejected texts still held (OutBuffer stays for FlushOutBuffer).
  void BeginAddressRun();
  void EndAddressRun();
  // The block handlers of Extract And Clean and Clean Mail Lists for ProcessFileBlocks; they
  // add the view's size to the progress and never ask to stop. REQUIRES: BeginAddressRun.
  bool ExtractAddressesFromBlock(TBlock& block);
  bool CleanRecordsFromBlock(TBlock& block);

  // --- Extract And Clean / Clean Mail Lists (cleaning/actions/CleanMailLists.cpp and its sources)
  TCleanSettings Clean;
  // The action: reads the sources of Clean.CleanMode into OutputFile (the rejected and removed
  // files beside it), then sorts, de-duplicates and thins it. Result files are replaced only
  // when the run completes; a stop or an error leaves every earlier result file as it was.
  void CleanMailLists(TMLThread* thread, IProcessOwner* owner);

  // --- Extract Domains / Extract IPs (cleaning/actions/ExtractDomains.cpp, cleaning/actions/ExtractIPs.cpp):
  // items found in any text, one per line in OutputFile, sorted when Extract.Sort is on. The
  // domain tables are Recognition.DomainTables.
  TExtractSettings Extract;
  void ExtractDomains(TMLThread* thread, IProcessOwner* owner);
  void ExtractIPs(TMLThread* thread, IProcessOwner* owner);

  // The network extension's bridge: the engine's IKaru, the extension object (created with the
  // engine when the library is loaded) and the engine's own extension settings records.
  std::unique_ptr<TKaruBridge> Karu;

  // --- Call API (netverify/actions/CallAPI.cpp): one HTTP request per line of InputFile through the
  // extension (templates Karu->HTTPRequest and Karu->HTTPResponse), the result lines into
  // OutputFile. Requests start at most RequestsPerSecond per calendar second and
  // RequestsPerMinute per calendar minute (0 = no limit).
  int32_t RequestsPerSecond = 2;
  int32_t RequestsPerMinute = 30;
  void CallAPI(TMLThread* thread, IProcessOwner* owner);

  // --- Verify Emails (netverify/actions/VerifyEmails.cpp): one mailbox check per line of InputFiles
  // through the extension, at most Verify.ParallelSessions at once; lines whose check succeeds
  // go to OutputFile, the others to Verify.FailedFile when it is named.
  TVerifyEmailsSettings Verify;
  void VerifyEmails(TMLThread* thread, IProcessOwner* owner);

  // --- shared operations
  // Work-file name in TempDir: prefix + thread id + "_" + counter.
  TFileName TempName(std::string_view prefix, uint64_t counter) const;
  // The block reader with the engine's settings; sets CurrentFileName.
  bool ProcessFileBlocks(const TBlockReadRequest& request, const TBlockHandler& handler);
  // The block reader with the shared line assembly (MaxLineLength); the header goes to
  // HeaderLine when the reader's header flag is on.
  bool ProcessFileLines(const TBlockReadRequest& request, const TLineHandler& onLine);
  // The same with the handler inlined (hot paths); `onLine` is bool(char* text, size_t length).
  template <class TOnLine>
  bool ProcessFileLinesWith(const TBlockReadRequest& request, TOnLine&& onLine) {
    PrepareLineReading(request);
    return brenvik::ProcessFileLinesWith(*Process, ReaderSettings(), request, assembler_, onLine,
                                         &HeaderLine);
  }
  // Appends a line and "\r\n" to OutBuffer, flushing it to OutFile first when it would overflow.
  void AppendOutLine(const char* text, size_t length);
  // Writes the first OutLength bytes of OutBuffer to OutFile.
  void FlushOutBuffer();
  TBlockReaderSettings ReaderSettings() const;

  // --- external sort and merge (engine/actions/SortWrappers.cpp, engine/actions/SortLists.cpp)
  // The engine's sorter, created on first use; the wrappers below set it up from the fields.
  std::unique_ptr<TTextSort> Sorter;
  int SortByColumn = 0;  // 0: none; else the column (1..40) Sort Lists sorts and counts by
  int CountFormat = 0;   // Count Duplicates: 0 count,line; 1 line,count; 2 line,count,percent

  // The ordering for SortByDomain, MultiColumn, SortByColumn, DuplicateMode ("rows" for 2 and
  // 3) and `keyType` (TKeyType), and the keys the line source computes for it.
  TSortOrder SortOrderFor(int keyType) const;
  TLineKeyOptions SortKeysFor(int keyType, std::string_view delimiters = {}) const;
  // The sorter with MaxLinesForSort, MaxMemForSort, TempDir, DupHandling (from DuplicateMode)
  // and the ordering for `keyType`.
  TTextSort& PrepareSorter(int keyType = keyNone);
  // The wrappers return false when stopped; the sorter's counters hold the results. A header
  // line is kept first when KeepHeaders is on.
  bool SortFileBy(const TFileName& input, const TFileName& output, bool shortBackup, int keyType = keyNone,
                  std::string_view delimiters = {});
  bool SortFileHooked(const TFileName& input, const TFileName& output, bool shortBackup,
                      const TKeyHook& hook);
  bool SortBySeparateKey(const TFileName& input, const TFileName& output, bool shortBackup,
                         const TSortOrder& order, const TLineKeyOptions& keys, bool randomTies = false);
  bool MergeSortedFilesBy(const std::vector<TFileName>& files, const TFileName& output, bool shortBackup,
                          bool unique, int keyType = keyNone);
  bool MergeIntoMasterBy(const TFileName& master, const std::vector<TFileName>& others,
                         const TFileName& newLinesFile, bool shortBackup, std::string_view delimiters = {});
  // `output` empty: the result replaces the master.
  bool RemoveFromMasterBy(const TFileName& master, const TFileName& output,
                          const std::vector<TFileName>& others, const TFileName& removedFile,
                          const IDomainCoverage* domainList, bool addressOnly, bool shortBackup,
                          int keyType = keyNone);
  bool RandomizeRuns(const std::vector<TFileName>& files, const TFileName& output, bool shortBackup);
  bool RandomizeRunsInBlocks(const std::vector<TFileName>& files, const TFileName& output, bool shortBackup,
                             uint64_t blockLength);
  bool MergeRandomMinBy(const std::vector<TFileName>& files, const TFileName& output, bool shortBackup);
  // Count Duplicates over a sorted file: writes each group of equal keys (whole line, address
  // field with MultiColumn, or column SortByColumn) with its line count, by CountDuplicatesMode
  // and CountFormat; in place through ".$$$" when `output` is empty or `input`, else with a
  // backup. A group is closed after `maxGroupLines` lines. Returns the duplicates counted (0
  // after a stop).
  uint64_t CountDuplicates(const TFileName& input, const TFileName& output, const std::string& kind,
                           uint64_t total, uint64_t maxGroupLines = 1000000);
  // The Sort Lists action.
  void SortLists(TMLThread* thread, IProcessOwner* owner);

  // --- whole-file actions (engine/actions/SplitFile.cpp, engine/actions/RandomizeFiles.cpp,
  // engine/actions/SystemActions.cpp, engine/actions/JoinLists.cpp)
  // Split File: the output name cut into directory, base (no trailing digits), counter text
  // and extension (with "."); see SetSplitOutput.
  TFileName SplitDir;
  std::string SplitBase, SplitCounter, SplitExt;
  uint8_t SplitMode = 0;  // 0 lines per part (SplitMin..SplitMax); 1 SplitParts parts of equal size
  uint64_t SplitMin = 1000, SplitMax = 1000, SplitParts = 3;
  bool PreserveHeader = false;
  uint64_t SplitLimit = 0, PartLines = 0, PartBytes = 0;
  std::vector<TFileName> ResultFiles;  // the parts created, in order
  // An output name cut into directory, base, counter text ("0001" when the base has no
  // trailing digits) and extension.
  struct TSplitName {
    TFileName Dir;
    std::string Base, Counter, Ext;
  };
  static TSplitName CutSplitName(const TFileName& name);
  // Sets SplitDir/SplitBase/SplitCounter/SplitExt from CutSplitName(name).
  void SetSplitOutput(const TFileName& name);
  void SplitFile(TMLThread* thread, IProcessOwner* owner);

  // Randomize Lists.
  bool Suppress = false;
  TFileName SuppressionFile;
  TFileName SuppressedFile;                  // empty: suppressed lines are not kept
  std::vector<std::string> SuppressionList;  // sorted, compared without letter case
  std::vector<TFileName> BlockFiles;
  void RandomizeFiles(TMLThread* thread, IProcessOwner* owner);
  void RandomizeFile(TMLThread* thread, IProcessOwner* owner);

  // System Actions: the command lines in order. Output goes to ConsoleOutput when set (the
  // page's box), else to the process log.
  std::vector<std::string> Commands;
  bool OemToAnsi = false;
  std::function<void(const std::string&)> ConsoleOutput;
  void RunSystemActions(TMLThread* thread, IProcessOwner* owner);

  // Join Lists.
  TFileName JoinFirstFile, JoinSecondFile, UnmatchedFile;
  uint8_t JoinMode = 0;  // 0 line by line; 1 by key; 2 by number range
  int KeyColumn1 = 0, KeyColumn2 = 0, RangeFromColumn = 0, RangeToColumn = 1;
  bool OnlyMatched = false;
  char JoinDelimiter = ',';  // 0: nothing between parts and fields
  bool SkipHeader1 = false, SkipHeader2 = false, SortFirst1 = false, SortFirst2 = false;
  bool KeepUnpaired1 = false, KeepUnpaired2 = false;
  struct TFieldList {
    std::vector<int> Fields;  // 0-based columns; empty: the whole line
    bool All = false;         // "*": missing fields are left out instead of written empty
  };
  TFieldList Fields1, Fields2;
  // Parses a field list ("*", or "3,1-2" with numbers 1..40) into Fields1 (side 1) or Fields2.
  void SetFieldList(int side, std::string_view text);
  // The same parse into a list of its own.
  static TFieldList ParseFieldListText(std::string_view text);
  void JoinLists(TMLThread* thread, IProcessOwner* owner);

  // --- Merge E-Mail Lists and Remove Addresses (listops/actions/MergeLists.cpp,
  // listops/actions/RemoveAddresses.cpp). InputFiles holds the new files / the suppression files,
  // OutputFile the new-lines output / the new master.
  TFileName MasterFile;        // Merge: empty = a temporary master
  TFileName RemovedFile;       // Remove: the removed lines; empty = only counted
  bool SortInputFiles = true;  // sort and de-duplicate each input in place first
  bool SortMasterFile = true;
  std::string CustomDelimiters;  // Merge: bytes read as "," while the inputs are sorted
  int DigestType = keyNone;      // Remove: keyNone or keyMD5..keySHA512
  // Remove: a plain address is lower-cased before its digest is computed.
  bool LowerCaseBeforeHashing = false;
  // Remove: the address endings whose lines go (the Filter action's domain-ending list too).
  TAddressEndingList DomainEndings;
  void MergeLists(TMLThread* thread, IProcessOwner* owner);
  void RemoveAddresses(TMLThread* thread, IProcessOwner* owner);

  // --- Make Sample, Seed Addresses, Build E-Mail List (listops/actions/MakeSample.cpp,
  // listops/actions/SeedAddresses.cpp, listops/actions/BuildList.cpp): each writes one output file (Build
  // E-Mail List: numbered ones when split); a previous file goes to ".bak", and after a stop or an error
  // every previous output file is left as it was.
  TSampleSettings Sample;
  TSeedSettings Seed;
  TBuildListSettings ListBuild;
  void MakeSample(TMLThread* thread, IProcessOwner* owner);
  void SeedAddresses(TMLThread* thread, IProcessOwner* owner);
  void BuildList(TMLThread* thread, IProcessOwner* owner);

  // --- Filter Correlated Data (listops/actions/FilterCorrelatedData.cpp): the rows of InputFile whose
  // key field does (keep mode) or does not (remove mode) correlate with one of the chosen fields
  // go unchanged into OutputFile; a previous output goes to ".bak", and a stop leaves it as it
  // was. Raises EBrenvikError when Correlated.CharsNum is below 1.
  TCorrelatedDataSettings Correlated;
  void FilterCorrelatedData(TMLThread* thread, IProcessOwner* owner);

  // --- Filter Addresses (listops/actions/FilterAddresses.cpp): the lines of InputFile that pass
  // Filter go into OutputFile, the others into RemovedFile when it is named; a previous file
  // goes to ".bak", and a stop leaves it as it was.
  TFilterSettings Filter;
  TFileName FilterStringsFile;  // its lines are searched for too (before Filter.Patterns)
  void FilterAddresses(TMLThread* thread, IProcessOwner* owner);
  // The lines of FilterStringsFile followed by Filter.Patterns.
  std::vector<std::string> FilterPatternsWithFile();

  // --- Count Addresses (listops/actions/CountAddresses.cpp, listops/actions/CountAddressesIntoFile.cpp)
  TCountSettings Count;
  TCountResults CountResults;
  // Counts lines, or addresses per domain, of InputFiles into CountResults.
  void CountAddresses(TMLThread* thread, IProcessOwner* owner);
  // Counts addresses per domain of InputFiles into OutputFile (domain,count,percent rows and two
  // summary lines), or lines per file in line mode, through the external sort.
  void CountAddressesIntoFile(TMLThread* thread, IProcessOwner* owner);

  // --- Separate Emails (listops/actions/SeparateAddresses.cpp): the lines of InputFile into one file per
  // group in Separate.OutputDir and, when OutputFile is named, the whole list in the mode's order
  // into OutputFile. Previous files go to ".bak"; a stop puts them back. ResultFiles lists the
  // files made.
  TSeparateSettings Separate;
  void SeparateAddresses(TMLThread* thread, IProcessOwner* owner);

  // --- Misc. Utilities (cleaning/actions/MiscUtilities.cpp): the line utilities of Misc.Mode over
  // InputFiles into OutputFile, or in place when it is empty (not for MiscExtract). Result files
  // are replaced only when the run completes; a stop leaves them as they were.
  TMiscSettings Misc;
  void MiscExtract(TMLThread* thread, IProcessOwner* owner);
  void MiscReplace(TMLThread* thread, IProcessOwner* owner);
  void MiscConvertLineBreaks(TMLThread* thread, IProcessOwner* owner);

  // --- Verify Domains (netverify/actions/VerifyDomains.cpp): the distinct domains of InputFiles
  // (addresses' domains, or domain lists) checked through DNS into the good and bad files.
  TVerifyDomainsSettings VerifyDomain;
  void VerifyDomains(TMLThread* thread, IProcessOwner* owner);

  // Runs the action skeleton around `body` (see TMLProcess::Run).
  void RunProcess(TMLThread* thread, IProcessOwner* owner, const std::string& name,
                  const std::function<std::string()>& body) {
    Process->Run(thread, owner, name, body);
  }

 private:
  void PrepareLineReading(const TBlockReadRequest& request);

  mutable std::mutex activeOutputsLock_;
  std::set<std::string> activeOutputs_;
  TLineAssembler assembler_;
};

}  // namespace brenvik
