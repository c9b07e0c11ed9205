// SPDX-License-Identifier: GPL-3.0-or-later
// The Seed Addresses action: the input copied with the seed list inserted by a criterion.
#include <string>

#include "engine/MailListUtils.h"
#include "listops/SeedInserter.h"
#include "listops/actions/LineOutput.h"

namespace brenvik {

namespace {

// The whole seed list goes out in list order, one output line per seed.
void WriteSeeds(TLineOutput& output, const std::vector<std::string>& seeds) {
  for (const std::string& seed : seeds) output.Write(seed.data(), seed.size());
}

}  // namespace

void TMailListUtils::SeedAddresses(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Seed Addresses", [&]() -> std::string {
    const int criterion = Seed.Criterion;
    // Checked before a count that would be wasted.
    TSeedInserter(criterion, Seed.Number, {}, 0);
    // A criterion that needs no line count gets 0 and is spared a full pass over the input.
    const uint64_t total = TSeedInserter::NeedsLineCount(criterion) ? CountListLines(*this, InputFile) : 0;
    if (Process->Terminated()) return {};
    TSeedInserter inserter(criterion, Seed.Number, Seed.SeedList, total);
    const std::vector<std::string>& seeds = inserter.Seeds();
    TLineOutput output(*this);
    output.Open(OutputFile);
    TBlockReadRequest request;
    request.FileName = InputFile;
    request.StageText = FileStageText(InputFile, "Seed Addresses...");
    ProcessFileLinesWith(request, [&](char* text, size_t length) {
      // Called once per input line; the result says whether the whole list goes before or after
      // the line, and which single seed (index 0 or more) follows it.
      const TSeedInserter::TAround around = inserter.Next();
      if (around.ListBefore) WriteSeeds(output, seeds);
      output.Write(text, length);
      if (around.ListAfter) WriteSeeds(output, seeds);
      if (around.SeedAfter >= 0) {
        const std::string& seed = seeds[static_cast<size_t>(around.SeedAfter)];
        output.Write(seed.data(), seed.size());
      }
      return Process->Terminated();
    });
    // On a stop the output's destructor discards the work file, so the previous output file stays.
    if (!Process->Terminated()) output.Commit();
    return {};
  });
}

}  // namespace brenvik
