// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's sort and merge wrappers: they set the sorter up from the engine's fields.
#include "engine/MailListUtils.h"

namespace brenvik {

namespace {
// Duplicate modes 2 and 3 are the only ones for which SortOrderFor sets the second argument of the
// order it builds; modes 0, 1 and any other value leave it false.
bool RowsMode(uint8_t duplicateMode) {
  return duplicateMode == 2 || duplicateMode == 3;
}
}  // namespace

// Picks the comparison kind: key types from keyMD5 to keyPadded take KeyText whatever the other
// settings are; every other type is chosen from SortByDomain, MultiColumn and SortByColumn, e.g.
// SortByDomain false, MultiColumn true, SortByColumn 0 gives AddressField, and SortByDomain true
// with MultiColumn false gives Domain.
TSortOrder TMailListUtils::SortOrderFor(int keyType) const {
  const bool rows = RowsMode(DuplicateMode);
  if (keyType >= keyMD5 && keyType <= keyPadded)
    return TSortOrder(TOrderKind::KeyText, MultiColumn && rows, false, KeyTextLength(keyType));
  if (!SortByDomain && !MultiColumn) return TSortOrder(TOrderKind::WholeLine);
  // Reached only with MultiColumn set, because the line above returns when both flags are off, so
  // a column is honoured only for multi-column input.
  if (!SortByDomain && SortByColumn >= 1) return TSortOrder(TOrderKind::Column, rows);
  if (!SortByDomain) return TSortOrder(TOrderKind::AddressField, rows);
  // From here on SortByDomain is set, so the choice rests on MultiColumn alone.
  if (MultiColumn) return TSortOrder(TOrderKind::AddressFieldByDomain, rows);
  return TSortOrder(TOrderKind::Domain);
}

// Builds the key options that go with the order SortOrderFor picks for the same key type, so that
// the extracted keys and the comparison agree.
TLineKeyOptions TMailListUtils::SortKeysFor(int keyType, std::string_view delimiters) const {
  TLineKeyOptions keys;
  keys.Delimiters = std::string(delimiters);
  if (keyType >= keyMD5 && keyType <= keyPadded) {
    keys.KeyType = keyType;
    // Lower-casing applies only to the key types from keyMD5 through keySHA512; the later types up
    // to keyPadded are never lower-cased.
    keys.LowerCaseAddresses = LowerCaseBeforeHashing && keyType <= keySHA512;
    // For keyed types a chosen column comes first, then the address field with its domain key;
    // single-column input sets neither and keys on the whole line.
    if (MultiColumn && SortByColumn >= 1) {
      keys.Column = SortByColumn;
    } else if (MultiColumn) {
      keys.DomainKey = true;
      keys.AddressField = true;
    }
    return keys;
  }
  // Other types reuse SortOrderFor's kind; WholeLine falls to the default and leaves the keys
  // holding only the delimiters.
  switch (SortOrderFor(keyType).Kind()) {
    case TOrderKind::Column:
      keys.Column = SortByColumn;
      break;
    case TOrderKind::AddressField:
    case TOrderKind::AddressFieldByDomain:
      keys.DomainKey = true;
      keys.AddressField = true;
      break;
    case TOrderKind::Domain:
      keys.DomainKey = true;
      break;
    default:
      break;
  }
  return keys;
}

// Creates the sorter on first use and keeps it, but resets every setting on each call, including
// KeyHook and Compare, so that a hook or order left by an earlier call does not carry over.
TTextSort& TMailListUtils::PrepareSorter(int keyType) {
  if (!Sorter) Sorter = std::make_unique<TTextSort>();
  Sorter->MaxLines = MaxLinesForSort;
  Sorter->MaxMem = MaxMemForSort;
  Sorter->TempDir = TempDir;
  Sorter->Process = Process.get();
  Sorter->TwoThreads = true;
  Sorter->KeyHook = nullptr;
  // Mode 1 or 2 gives 1, mode 3 gives 2, and any other mode gives 0.
  Sorter->DupHandling = (DuplicateMode == 1 || DuplicateMode == 2) ? 1 : (DuplicateMode == 3 ? 2 : 0);
  // Compare is set last; a caller that needs a different order overwrites it after this returns,
  // as SortBySeparateKey does.
  Sorter->Compare = SortOrderFor(keyType);
  return *Sorter;
}

bool TMailListUtils::SortFileBy(const TFileName& input, const TFileName& output, bool shortBackup,
                                int keyType, std::string_view delimiters) {
  return PrepareSorter(keyType).SortFile(TSortMode::Normal, input, output, SortKeysFor(keyType, delimiters),
                                         KeepHeaders, shortBackup);
}

bool TMailListUtils::SortFileHooked(const TFileName& input, const TFileName& output, bool shortBackup,
                                    const TKeyHook& hook) {
  TTextSort& sorter = PrepareSorter();
  // The hook is installed after PrepareSorter, which would otherwise clear it.
  sorter.KeyHook = hook;
  const bool done =
      sorter.SortFile(TSortMode::Hooked, input, output, SortKeysFor(keyNone), KeepHeaders, shortBackup);
  // Cleared again so that a later sort on the shared sorter runs without this hook.
  sorter.KeyHook = nullptr;
  return done;
}

bool TMailListUtils::SortBySeparateKey(const TFileName& input, const TFileName& output, bool shortBackup,
                                       const TSortOrder& order, const TLineKeyOptions& keys,
                                       bool randomTies) {
  TTextSort& sorter = PrepareSorter();
  // The caller's order replaces the one PrepareSorter chose, and the caller's keys are used
  // instead of SortKeysFor.
  sorter.Compare = order;
  return sorter.SortFile(randomTies ? TSortMode::RandomTies : TSortMode::Normal, input, output, keys,
                         KeepHeaders, shortBackup);
}

bool TMailListUtils::MergeSortedFilesBy(const std::vector<TFileName>& files, const TFileName& output,
                                        bool shortBackup, bool unique, int keyType) {
  // The keys come from SortKeysFor's default delimiters, as no delimiters are passed here.
  return PrepareSorter(keyType).MergeSortedFiles(files, output, SortKeysFor(keyType), shortBackup, unique,
                                                 KeepHeaders);
}

bool TMailListUtils::MergeIntoMasterBy(const TFileName& master, const std::vector<TFileName>& others,
                                       const TFileName& newLinesFile, bool shortBackup,
                                       std::string_view delimiters) {
  // Merging into a master always keys by keyNone, so only the order flags and the given delimiters
  // shape the comparison.
  return PrepareSorter().MergeIntoMaster(master, others, newLinesFile, SortKeysFor(keyNone, delimiters),
                                         shortBackup, KeepHeaders);
}

bool TMailListUtils::RemoveFromMasterBy(const TFileName& master, const TFileName& output,
                                        const std::vector<TFileName>& others, const TFileName& removedFile,
                                        const IDomainCoverage* domainList, bool addressOnly, bool shortBackup,
                                        int keyType) {
  return PrepareSorter(keyType).RemoveFromMaster(master, output, others, removedFile, domainList, addressOnly,
                                                 SortKeysFor(keyType), shortBackup, KeepHeaders);
}

bool TMailListUtils::RandomizeRuns(const std::vector<TFileName>& files, const TFileName& output,
                                   bool shortBackup) {
  // The same interleaving as RandomizeRunsInBlocks with a block length of 1.
  return PrepareSorter().InterleaveRandom(files, output, shortBackup, 1);
}

bool TMailListUtils::RandomizeRunsInBlocks(const std::vector<TFileName>& files, const TFileName& output,
                                           bool shortBackup, uint64_t blockLength) {
  return PrepareSorter().InterleaveRandom(files, output, shortBackup, blockLength);
}

bool TMailListUtils::MergeRandomMinBy(const std::vector<TFileName>& files, const TFileName& output,
                                      bool shortBackup) {
  return PrepareSorter().MergeRandomMin(files, output, SortKeysFor(keyNone), shortBackup);
}

}  // namespace brenvik
