// SPDX-License-Identifier: GPL-3.0-or-later
// The Make Sample action: every N-th line, a random sample of S lines or a consecutive block.
#include <string>

#include "engine/MailListUtils.h"
#include "listops/SampleSelector.h"
#include "listops/actions/LineOutput.h"

namespace brenvik {

namespace {

TSampleSelector SelectorFor(TMailListUtils& engine) {
  const TSampleSettings& sample = engine.Sample;
  switch (sample.Mode) {
    case 0:
      return TSampleSelector::EveryNth(sample.Every, TSampleStart::Parse(sample.Start), engine.MultiColumn);
    case 1: {
      // A size of 0 is refused before the whole file is counted for nothing.
      if (sample.Size == 0) return TSampleSelector::Random(0, 0);
      const uint64_t total = CountListLines(engine, engine.InputFile);
      return TSampleSelector::Random(total, sample.Size);
    }
    default:
      return TSampleSelector::Block(sample.Size, TSampleStart::Parse(sample.Start), engine.MultiColumn);
  }
}

}  // namespace

void TMailListUtils::MakeSample(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Make Sample", [&]() -> std::string {
    TSampleSelector selector = SelectorFor(*this);
    if (Process->Terminated()) return {};
    TLineOutput output(*this);
    output.Open(OutputFile);
    TBlockReadRequest request;
    request.FileName = InputFile;
    request.StageText = FileStageText(InputFile, "Making sample...");
    ProcessFileLinesWith(request, [&](char* text, size_t length) {
      if (selector.Take(std::string_view(text, length))) output.Write(text, length);
      return selector.Done() || Process->Terminated();
    });
    if (!Process->Terminated()) output.Commit();
    return {};
  });
}

}  // namespace brenvik
