// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brenvik {

class TTranslation;

// The program-wide translatable texts, in the order of the table (the order in which they are
// set at start-up and exported).
enum TTextKey : uint16_t {
  cFileSize,
  cOpenRejectedFile,
  cAlreadyExists,
  cNotFound,
  cDoYouWantReplaceIt,
  cDoYouWantContinue,
  cPleaseEnter,
  cKeep,
  cRemove,
  cFile,
  cDirectory,
  cOrDirectory,
  cInputFile,
  cInputDirectory,
  cSelectInputDirectory,
  cEditFilename,
  cAdd,
  cEdit,
  cExplore,
  cExploreFile,
  cExploreFolder,
  cOpen,
  cFilter,
  cAddFilter,
  cDomain,
  cAddDomain,
  cFiles,
  cAddFiles,
  cViewFile,
  cFileIsEmpty,
  cPathWasNotFound,
  cOpenContainingFolder,
  cCoreTools,
  cUtilities,
  cExtractAndClean,
  cExtractAndCleanTooltip,
  cExtractDomains,
  cExtractDomainsTooltip,
  cExtractIPs,
  cExtractIPsTooltip,
  cMergeEmailLists,
  cMergeEmailListsTooltip,
  cRemoveAddresses,
  cRemoveAddressesTooltip,
  cKeepAddresses,
  cKeepAddressesTooltip,
  cFilterAddresses,
  cFilterAddressesTooltip,
  cMakeSample,
  cMakeSampleTooltip,
  cSeparateEmails,
  cSeparateEmailsTooltip,
  cSeedAddresses,
  cSeedAddressesTooltip,
  cSplitFile,
  cSplitFileTooltip,
  cJoinLists,
  cJoinListsTooltip,
  cAppendData,
  cAppendDataTooltip,
  cCorrelatedData,
  cCorrelatedDataTooltip,
  cCountAddresses,
  cCountAddressesTooltip,
  cNewCountAddresses,
  cNewCountAddressesTooltip,
  cBuildEmailList,
  cBuildEmailListTooltip,
  cRandomizeLists,
  cRandomizeListsTooltip,
  cSortLists,
  cSortListsTooltip,
  cMiscUtilities,
  cMiscUtilitiesTooltip,
  cVerifyDomains,
  cVerifyDomainsTooltip,
  cTestAPI,
  cTestAPITooltip,
  cSystemActions,
  cSystemActionsTooltip,
  cAutomation,
  cAutomationTooltip,
  cBytes,
  cBytes1,
  cBytes21,
  cBytes2,
  cBytes22,
  cBytes3,
  cBytes23,
  cBytes4,
  cBytes24,
  cKb,
  cMb,
  cRange,
  cLine,
  cAll,
  cLines,
  cLines1,
  cLines21,
  cLines2,
  cLines22,
  cLines3,
  cLines23,
  cLines4,
  cLines24,
  cUndoEditDialog,
  cAreYouSure,
  cAddressesFromTheseDomainsOnly,
  cAddressesWithTheseEndingsOnly,
  cAddressesWithTheseStringsOnly,
  cRecords,
  cRecordsCount,
  cLoad,
  cSave,
  cSaveRemovedEmailsToFile,
  cSaveRemovedLinesToFile,
  cSaveEmailsToFile,
  cAddFileWithDomainNames,
  cSaveMiscToFile,
  cOpenFileWithGoodDomains,
  cOpenFileWithBadDomains,
  cOpenFileWithDuplicateMXRecords,
  cEmailsFromDomains,
  cDomains,
  cRemoveMXAsDomains,
  cRemoveMX,
  cRemoveMXAsIP,
  cSaveEmailAddressesOfDomainsToFile,
  cSaveDomainsToFile,
  cGood,
  cBad,
  cAndBad,
  cNon,
  cFrom,
  cFromGood,
  cFromBad,
  cNoEndingSymbol,
  cTotal,
  cAddresses,
  cAddresses1,
  cAddresses21,
  cAddresses2,
  cAddresses22,
  cAddresses3,
  cAddresses23,
  cAddresses4,
  cAddresses24,
  cInDomains,
  cInDomains1,
  cCantPerformOperation,
  cYouMustSpecifyInputFile,
  cDNSServer,
  cAddDNSServer,
  cVerifyEmails,
  cVerifyEmailsTooltip,
  cCountingLines,
  cCountingLinesInFile,
  cSearchingInFile,
  kTextKeyCount
};

// One translatable text: its key and its English default.
struct TTextEntry {
  std::string_view Key;
  std::string_view Default;
};

// All texts in key order; TextEntries()[k] belongs to the key k.
std::span<const TTextEntry, kTextKeyCount> TextEntries() noexcept;

// The current text of `key`: its English default until SetTexts ran. The texts are set once at
// start-up, before any window exists, and only read afterwards.
const std::string& Text(TTextKey key) noexcept;

// Sets every text to translation.Translate(default, key), in key order.
void SetTexts(TTranslation& translation);

// The nine forms of a counted word, in the order many, one, 21, 2, 22, 3, 23, 4, 24.
using TQuantityForms = std::array<TTextKey, 9>;
inline constexpr TQuantityForms kBytesForms = {cBytes,  cBytes1,  cBytes21, cBytes2, cBytes22,
                                               cBytes3, cBytes23, cBytes4,  cBytes24};
inline constexpr TQuantityForms kLinesForms = {cLines,  cLines1,  cLines21, cLines2, cLines22,
                                               cLines3, cLines23, cLines4,  cLines24};
inline constexpr TQuantityForms kAddressesForms = {cAddresses,   cAddresses1,  cAddresses21,
                                                   cAddresses2,  cAddresses22, cAddresses3,
                                                   cAddresses23, cAddresses4,  cAddresses24};

// Which of the nine forms a count takes (position in TQuantityForms). With A = |n|:
// A mod 100 in 10..19 → many; else by A mod 10: 1 → one (A <= 9) or 21, 2 → 2 or 22,
// 3 → 3 or 23, 4 → 4 or 24; any other → many.
size_t QuantityFormIndex(int64_t n) noexcept;

}  // namespace brenvik
