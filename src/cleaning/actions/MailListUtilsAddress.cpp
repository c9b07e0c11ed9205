// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's address-recognition operations: glue between the hub's shared fields and the
// scanners of this folder.
#include "cleaning/BlockAddressExtractor.h"
#include "cleaning/RecordCleaner.h"
#include "cleaning/SkipCharacters.h"
#include "engine/MailListUtils.h"

namespace brenvik {

// Stores the helper's result in SkipCharsActive; ExtractFromQuery reads that flag to decide
// whether to consult SkipCharTable at all.
void TMailListUtils::SetSkipCharacters(std::string_view pattern) {
  SkipCharsActive = brenvik::SetSkipCharacters(pattern, SkipCharTable.get());
}

void TMailListUtils::BeginAddressRun() {
  // The buffer is replaced only when its size differs from OutBlockSize, so repeated runs with the
  // same block size keep it; a replacement is zero-filled.
  if (OutBuffer.size() != OutBlockSize) OutBuffer.assign(OutBlockSize, 0);
  // The setup hands over pointers to engine fields, so the recognition writes straight into
  // OutBuffer, OutLength, CurrentFileName and HeaderLine; these must stay alive until
  // EndAddressRun.
  TAddressRunSetup setup;
  setup.OutBuffer = &OutBuffer;
  setup.OutLength = &OutLength;
  setup.OutFile = OutFile.get();
  setup.RejectFile = OutFile2.get();
  setup.FilenameColumn = {Recognition.RecordOptions.FilenameColumn,
                          Recognition.RecordOptions.FilenameDelimiter, &CurrentFileName};
  setup.OutBlockSize = OutBlockSize;
  setup.MaxLineLength = MaxLineLength;
  setup.HeaderLine = &HeaderLine;
  Recognition.BeginRun(setup);
}

void TMailListUtils::EndAddressRun() {
  Recognition.EndRun();
}

bool TMailListUtils::ExtractAddressesFromBlock(TBlock& block) {
  TBlockAddressExtractor& extractor = Recognition.Extractor();
  // The extractor is reset only on a file's first block, so a partial line at the end of one block
  // carries into the next block of the same file.
  if (block.IsFirst) extractor.Reset();
  extractor.ExtractAddressesFromBlock(block.Data, block.Length, block.IsLast);
  // Progress advances by the block's view size rather than its data length. Returns false for
  // every block.
  Process->AddProgress(block.ViewSize);
  return false;
}

bool TMailListUtils::CleanRecordsFromBlock(TBlock& block) {
  // Unlike the extractor, the cleaner receives the first and last flags itself and handles its own
  // reset and header.
  Recognition.Cleaner().CleanRecordsFromBlock(block.Data, block.Length, block.HeaderFlag, block.IsLast,
                                              block.IsFirst);
  Process->AddProgress(block.ViewSize);
  return false;
}

}  // namespace brenvik
