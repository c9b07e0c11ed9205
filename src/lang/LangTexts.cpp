// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LangTexts.h"

#include "lang/Translation.h"

namespace brenvik {

namespace {

// The English defaults. The key names the text where the words are the same; messages that
// are built into sentences keep their case ("already exists", "not found").
constexpr std::array<TTextEntry, kTextKeyCount> kEntries = {{
    {"cFileSize", "File Size"},
    {"cOpenRejectedFile", "Open Rejected File"},
    {"cAlreadyExists", "already exists"},
    {"cNotFound", "not found"},
    {"cDoYouWantReplaceIt", "Do you want to replace it?"},
    {"cDoYouWantContinue", "Do you want to continue?"},
    {"cPleaseEnter", "Please, enter"},
    {"cKeep", "Keep"},
    {"cRemove", "Remove"},
    {"cFile", "File"},
    {"cDirectory", "Directory"},
    {"cOrDirectory", "or directory"},
    {"cInputFile", "Input File"},
    {"cInputDirectory", "Input Directory"},
    {"cSelectInputDirectory", "Select Input Directory"},
    {"cEditFilename", "Edit Filename"},
    {"cAdd", "Add"},
    {"cEdit", "Edit"},
    {"cExplore", "Explore"},
    {"cExploreFile", "Explore File"},
    {"cExploreFolder", "Explore Folder"},
    {"cOpen", "Open"},
    {"cFilter", "Filter"},
    {"cAddFilter", "Add Filter"},
    {"cDomain", "Domain"},
    {"cAddDomain", "Add Domain"},
    {"cFiles", "Files"},
    {"cAddFiles", "Add Files"},
    {"cViewFile", "View File"},
    {"cFileIsEmpty", "File is empty"},
    {"cPathWasNotFound", "Path was not found"},
    {"cOpenContainingFolder", "Open Containing Folder"},
    {"cCoreTools", "Core Tools"},
    {"cUtilities", "Utilities"},
    {"cExtractAndClean", "Extract And Clean"},
    {"cExtractAndCleanTooltip",
     "Take your raw addresses files and extract and cleans only syntactically-correct internet e-mail "
     "addresses"},
    {"cExtractDomains", "Extract Domains"},
    {"cExtractDomainsTooltip", "Extract domains from files"},
    {"cExtractIPs", "Extract IPs"},
    {"cExtractIPsTooltip", "Extract IPs from files"},
    {"cMergeEmailLists", "Merge E-Mail Lists"},
    {"cMergeEmailListsTooltip",
     "This tool will allow you to placing email addresses from the new file into your big 'Master' file of "
     "email addresses"},
    {"cRemoveAddresses", "Remove Addresses"},
    {"cRemoveAddressesTooltip",
     "Remove addresses from the specified master list file, which meets removal conditions or consists in "
     "specified list files"},
    {"cKeepAddresses", "Keep Addresses"},
    {"cKeepAddressesTooltip",
     "This tool will allow you to keep or remove specified types of addresses or domains"},
    {"cFilterAddresses", "Filter Addresses"},
    {"cFilterAddressesTooltip",
     "This tool will allow you to keep or remove specified types of addresses or domains"},
    {"cMakeSample", "Make Sample"},
    {"cMakeSampleTooltip", "This tool will allow you to take a defined or random 'sample' of a large list"},
    {"cSeparateEmails", "Separate Emails"},
    {"cSeparateEmailsTooltip",
     "This tool can separate your list by its various major domains, sorting/de-duping or randomizing within "
     "domain, or randomizing the whole file"},
    {"cSeedAddresses", "Seed Addresses"},
    {"cSeedAddressesTooltip",
     "This tool allows you to 'seed' or insert your own e-mail address (or several addresses) into your "
     "outgoing e-mail list"},
    {"cSplitFile", "Split File"},
    {"cSplitFileTooltip", "High speed file splitting tool"},
    {"cJoinLists", "Join Lists"},
    {"cJoinListsTooltip", "Join columns of two lists"},
    {"cAppendData", "Append Data"},
    {"cAppendDataTooltip", "Combine rows from two lists that meet certain criteria"},
    {"cCorrelatedData", "Correlated Data"},
    {"cCorrelatedDataTooltip", "Filter correlated data"},
    {"cCountAddresses", "Count Addresses"},
    {"cCountAddressesTooltip", "High speed address counting tool"},
    {"cNewCountAddresses", "Count Addresses (Into File)"},
    {"cNewCountAddressesTooltip", "High speed address counting tool"},
    {"cBuildEmailList", "Build E-Mail List"},
    {"cBuildEmailListTooltip", "Generate mailing list from the lists of usernames"},
    {"cRandomizeLists", "Randomize Lists"},
    {"cRandomizeListsTooltip", "High speed randomizing utility"},
    {"cSortLists", "Sort Lists"},
    {"cSortListsTooltip", "High speed sorting utility"},
    {"cMiscUtilities", "Misc. Utilities"},
    {"cMiscUtilitiesTooltip", "Several useful utilities"},
    {"cVerifyDomains", "Verify Domains"},
    {"cVerifyDomainsTooltip", "Verify domains by DNS lookup"},
    {"cTestAPI", "Test API"},
    {"cTestAPITooltip", "REST API testing tool"},
    {"cSystemActions", "System Actions"},
    {"cSystemActionsTooltip", "Execute operating system commands and external applications"},
    {"cAutomation", "Automation"},
    {"cAutomationTooltip", "Automation tool"},
    {"cBytes", "bytes"},
    {"cBytes1", "byte"},
    {"cBytes21", "bytes"},
    {"cBytes2", "bytes"},
    {"cBytes22", "bytes"},
    {"cBytes3", "bytes"},
    {"cBytes23", "bytes"},
    {"cBytes4", "bytes"},
    {"cBytes24", "bytes"},
    {"cKb", "Kb"},
    {"cMb", "Mb"},
    {"cRange", "range"},
    {"cLine", "line"},
    {"cAll", "all"},
    {"cLines", "lines"},
    {"cLines1", "line"},
    {"cLines21", "lines"},
    {"cLines2", "lines"},
    {"cLines22", "lines"},
    {"cLines3", "lines"},
    {"cLines23", "lines"},
    {"cLines4", "lines"},
    {"cLines24", "lines"},
    {"cUndoEditDialog", "Undo changes and close the \"%s\" dialog."},
    {"cAreYouSure", "Are you sure?"},
    {"cAddressesFromTheseDomainsOnly", "Addresses From These Domains Only"},
    {"cAddressesWithTheseEndingsOnly", "Addresses With These Endings"},
    {"cAddressesWithTheseStringsOnly", "Addresses Containing These Strings"},
    {"cRecords", "Records"},
    {"cRecordsCount", "Records Count"},
    {"cLoad", "Load"},
    {"cSave", "Save"},
    {"cSaveRemovedEmailsToFile", "Save Removed Emails To File"},
    {"cSaveRemovedLinesToFile", "Save Removed Lines To File"},
    {"cSaveEmailsToFile", "Save Emails To File"},
    {"cAddFileWithDomainNames", "Add File(s) With Domain Names"},
    {"cSaveMiscToFile", "Save Misc. To File"},
    {"cOpenFileWithGoodDomains", "Open File With Good Domains"},
    {"cOpenFileWithBadDomains", "Open File With Bad Domains"},
    {"cOpenFileWithDuplicateMXRecords", "Open File With Duplicate MX Records"},
    {"cEmailsFromDomains", "Emails From Domains"},
    {"cDomains", "Domains"},
    {"cRemoveMXAsDomains", "Remove %s having the same MX records as these domains:"},
    {"cRemoveMX", "Remove %s having these MX:"},
    {"cRemoveMXAsIP", "Remove %s having MX with these IP:"},
    {"cSaveEmailAddressesOfDomainsToFile", "Save email addresses %s domains to file:"},
    {"cSaveDomainsToFile", "Save %s domains to this file (leave blank to prevent creating this file)"},
    {"cGood", "good"},
    {"cBad", "bad"},
    {"cAndBad", "and bad"},
    {"cNon", "non-"},
    {"cFrom", "from"},
    {"cFromGood", "from good"},
    {"cFromBad", "from bad"},
    {"cNoEndingSymbol", "No ending symbol found: %s"},
    {"cTotal", "Total"},
    {"cAddresses", "addresses"},
    {"cAddresses1", "address"},
    {"cAddresses21", "addresses"},
    {"cAddresses2", "addresses"},
    {"cAddresses22", "addresses"},
    {"cAddresses3", "addresses"},
    {"cAddresses23", "addresses"},
    {"cAddresses4", "addresses"},
    {"cAddresses24", "addresses"},
    {"cInDomains", "in %s domains"},
    {"cInDomains1", "in %s domain"},
    {"cCantPerformOperation", "Can't perform operation."},
    {"cYouMustSpecifyInputFile", "You must specify at least one input file."},
    {"cDNSServer", "DNS Server"},
    {"cAddDNSServer", "Add DNS Server"},
    {"cVerifyEmails", "Verify Emails"},
    {"cVerifyEmailsTooltip", "This tool will allow you to check if email addresses realy exist"},
    {"cCountingLines", "Counting lines"},
    {"cCountingLinesInFile", "Counting lines in file"},
    {"cSearchingInFile", "Searching in file"},
}};

// Builds the initial table by copying each English default, so before SetTexts runs Text(k) is the
// Default at position k of kEntries. The lookup is by position and the Key field is never
// compared. kEntries must therefore list its entries in exactly the order of TTextKey, or every
// later key would get another key's text.
std::array<std::string, kTextKeyCount> MakeTexts() {
  std::array<std::string, kTextKeyCount> texts;
  // Owned strings are needed because SetTexts later assigns translated texts of any length in
  // place of these defaults.
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = std::string(kEntries[i].Default);
  return texts;
}

// The single mutable table behind Text and SetTexts. As a function-local static it is built by
// MakeTexts on the first call from either function, and the language guarantees this
// initialization runs once even if two threads arrive together. Later reads and writes are not
// synchronized. The header's rule that texts are set once at start-up, before any window exists,
// is what keeps them apart.
std::array<std::string, kTextKeyCount>& Texts() {
  static std::array<std::string, kTextKeyCount> texts = MakeTexts();
  return texts;
}

}  // namespace

// The span covers kEntries, which has static storage, so callers may keep it for the whole run. It
// always shows the keys and English defaults, never the current translations.
std::span<const TTextEntry, kTextKeyCount> TextEntries() noexcept {
  return kEntries;
}

// Indexes the table directly with the enum value, so `key` must be a real text key; kTextKeyCount
// only counts the keys and lies past the end. The reference stays bound to the same array element
// for the whole run, but its contents change if SetTexts runs later. A caller that needs the text
// as it was must copy it.
const std::string& Text(TTextKey key) noexcept {
  return Texts()[key];
}

// Each text is translated from its English default and its key, not from its current value.
// Running this again with another translation therefore yields that translation's texts, not a
// translation of a translation.
void SetTexts(TTranslation& translation) {
  auto& texts = Texts();
  for (size_t i = 0; i < kEntries.size(); ++i)
    texts[i] = translation.Translate(kEntries[i].Default, kEntries[i].Key);
}

// Picks a position in TQuantityForms from the magnitude of n. Traced through the code: 1 gives 1
// (one), 21 and 101 give 2, 2 gives 3, 22 gives 4, 3 gives 5, 23 gives 6, 4 gives 7, 24 gives 8.
// The numbers 0, 5 to 20, 111 and 112 give 0 (many).
size_t QuantityFormIndex(int64_t n) noexcept {
  // Negating in unsigned arithmetic avoids the overflow that -n would cause for the most negative
  // int64_t. That value becomes 2^63, which ends in 08 and takes form 0.
  const uint64_t a = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const uint64_t r100 = a % 100;
  const uint64_t r10 = a % 10;
  // The teens are tested first because 11 to 14 end in 1 to 4 yet take the many form. The test
  // uses the last two digits, so 111 to 114 and 1012 take the many form as well.
  if (r100 >= 10 && r100 <= 19) return 0;
  // After position 0 the forms sit in pairs: the plain form at 2·d−1 and the paired form at 2·d,
  // where d is the last digit. For 23, d = 3 and a > 9, giving 6 (cLines23 in kLinesForms). For 3,
  // a <= 9 gives 5 (cLines3).
  if (r10 >= 1 && r10 <= 4) return a <= 9 ? 2 * r10 - 1 : 2 * r10;
  // Last digits 0 and 5 to 9 take the many form.
  return 0;
}

}  // namespace brenvik
