// SPDX-License-Identifier: GPL-3.0-or-later
// The Count Addresses action: lines, or addresses per domain, counted into a table in memory.
#include <string>

#include "engine/MailListUtils.h"
#include "listops/AddressEndingList.h"
#include "listops/CountLineScanner.h"
#include "listops/DomainCounter.h"
#include "listops/actions/CountFileScan.h"

namespace brenvik {

namespace {

// One result row: domain, TAB, digit-grouped count, TAB, percentage of the total.
std::string ResultRow(const TDomainTally& tally, uint64_t total) {
  std::string row(tally.Domain);
  row.append("\t").append(FormatCount(tally.Count)).append("\t").append(FormatPercent(total, tally.Count));
  return row;
}

}  // namespace

// In line mode only each file's line count is kept and summed into Total; in address mode each
// counted domain goes to the counter, which is turned into result rows once all inputs are
// scanned.
void TMailListUtils::CountAddresses(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Count Addresses", [&]() -> std::string {
    CountResults.Clear();
    const bool addressMode = Count.CountMode != 0;
    CountResults.AddressMode = addressMode;
    // -1 stays for any file that was skipped or not read to its end, so the results can tell those
    // files from a file of zero lines.
    CountResults.FileLines.assign(InputFiles.size(), -1);
    TAddressEndingList endings;
    if (Count.CountMode == 1) endings.Set(Count.Domains);
    // The ending list reaches the scanner only in mode 1; in mode 2 it gets a null list.
    TCountLineScanner scanner(MaxLineLength, MultiColumn, Count.CountMode == 1 ? &endings : nullptr);
    TDomainCounter counter;
    const auto onDomain = [&counter](std::string_view domain) { counter.Count(domain); };

    for (size_t i = 0; i < InputFiles.size() && !Process->Terminated(); ++i) {
      const bool read = ScanCountInput(*this, InputFiles[i], scanner, addressMode, onDomain);
      // A skipped or stopped file keeps its -1 and adds nothing to Total.
      if (!read || Process->Terminated()) continue;
      CountResults.FileLines[i] = static_cast<int64_t>(scanner.FileLines());
      if (!addressMode) CountResults.Total += scanner.FileLines();
    }
    CountResults.TooLong = scanner.TooLong();
    CountResults.NoAt = scanner.NoAt();
    // Line mode builds no rows; after a stop the rows stay empty from the Clear() above.
    if (!addressMode || Process->Terminated()) return std::string();

    // The stages are only announced when the side list of single domains has items; SortSingles()
    // comes before Merge().
    if (counter.HasSingles()) {
      Process->BeginStage("Sorting single domains...", 0);
      counter.SortSingles();
      Process->BeginStage("Merging single domains...", 0);
    }
    counter.Merge();
    if (Count.SortByNumber) {
      Process->BeginStage("Sorting results...", 0);
      counter.SortByNumber();
    }
    // In address mode Total is replaced by the counter's total, and each row's percentage is taken
    // against it.
    const uint64_t total = counter.Total();
    CountResults.Total = total;
    CountResults.DomainCount = counter.Tallies().size();
    CountResults.Rows.reserve(counter.Tallies().size());
    CountResults.Counts.reserve(counter.Tallies().size());
    for (const auto& tally : counter.Tallies()) {
      CountResults.Rows.push_back(ResultRow(tally, total));
      CountResults.Counts.push_back(tally.Count);
    }
    return std::string();
  });
}

}  // namespace brenvik
