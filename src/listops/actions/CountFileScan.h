// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MailListUtils.h"
#include "listops/CountLineScanner.h"

namespace brenvik {

// Reads one input of the two count actions through the block reader into `scanner`: its lines
// only, or also every counted domain handed to `onDomain(std::string_view)`. False when the file
// was skipped (a folder entry that cannot be read) or not read to its end.
template <class TOnDomain>
bool ScanCountInput(TMailListUtils& engine, const TInputFile& input, TCountLineScanner& scanner,
                    bool addressMode, TOnDomain&& onDomain) {
  TBlockReadRequest request;
  request.FileName = input.Name;
  request.AllowSkip = input.FromDirectory;
  request.StageText = "file \"" + input.Name.string() + "\"\r\nCounting...";
  scanner.BeginFile();
  return engine.ProcessFileBlocks(request, [&](TBlock& block) {
    if (addressMode)
      scanner.ScanBlock(block, onDomain);
    else
      scanner.CountLines(block);
    engine.Process->AddProgress(block.ViewSize);
    return false;
  });
}

}  // namespace brenvik
