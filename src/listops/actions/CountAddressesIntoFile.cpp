// SPDX-License-Identifier: GPL-3.0-or-later
// The Count Addresses (Into File) action: one line per address's domain, sorted on disk and
// collapsed into domain,count,percent rows, so that lists of any size can be counted.
#include <cstdint>
#include <string>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "listops/AddressEndingList.h"
#include "listops/CountLineScanner.h"
#include "listops/actions/CountFileScan.h"

namespace brenvik {

namespace {

// Sets the engine's sort and Count Duplicates fields for a file of plain domain lines (whole
// lines in byte order, duplicates kept, no header, "line,count,percent" rows) and restores the
// page's values when it goes.
class TDomainFileSortFields {
 public:
  explicit TDomainFileSortFields(TMailListUtils& engine)
      : engine_(engine),
        multiColumn_(engine.MultiColumn),
        sortByDomain_(engine.SortByDomain),
        keepHeaders_(engine.KeepHeaders),
        duplicateMode_(engine.DuplicateMode),
        sortByColumn_(engine.SortByColumn),
        countDuplicatesMode_(engine.CountDuplicatesMode),
        countFormat_(engine.CountFormat),
        delimiter_(engine.Delimiter) {
    engine.MultiColumn = false;
    engine.SortByDomain = false;
    engine.KeepHeaders = false;
    engine.DuplicateMode = 0;
    engine.SortByColumn = 0;
    engine.CountDuplicatesMode = 2;
    engine.CountFormat = 2;
    engine.Delimiter = ',';
  }
  ~TDomainFileSortFields() {
    engine_.MultiColumn = multiColumn_;
    engine_.SortByDomain = sortByDomain_;
    engine_.KeepHeaders = keepHeaders_;
    engine_.DuplicateMode = duplicateMode_;
    engine_.SortByColumn = sortByColumn_;
    engine_.CountDuplicatesMode = countDuplicatesMode_;
    engine_.CountFormat = countFormat_;
    engine_.Delimiter = delimiter_;
  }
  TDomainFileSortFields(const TDomainFileSortFields&) = delete;
  TDomainFileSortFields& operator=(const TDomainFileSortFields&) = delete;

 private:
  TMailListUtils& engine_;
  bool multiColumn_, sortByDomain_, keepHeaders_;
  uint8_t duplicateMode_;
  int sortByColumn_, countDuplicatesMode_, countFormat_;
  char delimiter_;
};

// Turns the file of domain lines into the result rows: sort, collapse equal lines into
// "domain,count,percent", optionally order by count, then the two summary lines. Returns false
// when stopped.
bool CollapseDomainFile(TMailListUtils& engine, const TFileName& file, bool sortByNumber) {
  const TDomainFileSortFields fields(engine);
  TMLProcess& process = *engine.Process;
  if (!engine.SortFileBy(file, {}, true) || process.Terminated()) return false;
  const uint64_t total = engine.Sorter->Written;
  process.Log("Total source lines: " + std::to_string(total));

  // One domain may well occur more than a million times: its group is never cut.
  const uint64_t duplicates = engine.CountDuplicates(file, file, "domains", total, UINT64_MAX);
  if (process.Terminated()) return false;
  const uint64_t domains = total - duplicates;
  process.Log("Number of unique domains: " + std::to_string(domains));

  if (sortByNumber) {
    TLineKeyOptions keys;
    keys.Column = 2;
    keys.KeyType = keyPadded;
    const TSortOrder byCount(TOrderKind::KeyText, false, true, KeyTextLength(keyPadded));
    if (!engine.SortBySeparateKey(file, {}, true, byCount, keys) || process.Terminated()) return false;
  }

  TOutFile summary;
  summary.Open(file, true, true);
  summary.WriteLine("Total source lines: " + std::to_string(total));
  summary.WriteLine("Number of unique domains: " + std::to_string(domains));
  summary.Close();
  return true;
}

}  // namespace

void TMailListUtils::CountAddressesIntoFile(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Count Addresses (Into File)", [&]() -> std::string {
    const bool addressMode = Count.CountMode != 0;
    TAddressEndingList endings;
    if (Count.CountMode == 1) endings.Set(Count.Domains);
    TCountLineScanner scanner(MaxLineLength, MultiColumn, Count.CountMode == 1 ? &endings : nullptr);

    AddActiveOutput(OutputFile);
    // The previous output stays in place until the result is complete; it then becomes ".bak".
    TOutputTarget target = TOutputTarget::WithBackup(OutputFile, RemoveBackupFiles);
    TOutFile writer;
    writer.Open(target.WorkName());
    const auto onDomain = [&writer](std::string_view domain) { writer.WriteLine(domain); };
    for (size_t i = 0; i < InputFiles.size() && !Process->Terminated(); ++i) {
      const bool read = ScanCountInput(*this, InputFiles[i], scanner, addressMode, onDomain);
      if (!read || Process->Terminated()) continue;
      const std::string lines = std::to_string(scanner.FileLines());
      Process->Log(lines + " lines in file \"" + InputFiles[i].Name.string() + "\"");
      if (!addressMode) {
        writer.WriteLine("Source file: " + InputFiles[i].Name.string());
        writer.WriteLine("Total lines in file: " + lines);
      }
    }
    writer.Close();
    // A stop leaves the previous output as it was and no partial result behind.
    if (Process->Terminated()) return std::string();
    if (addressMode && !CollapseDomainFile(*this, target.WorkName(), Count.SortByNumber))
      return std::string();
    target.Commit();
    return std::string();
  });
}

}  // namespace brenvik
