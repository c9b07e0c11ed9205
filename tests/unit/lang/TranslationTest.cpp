// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lang/LangTexts.h"
#include "lang/Translation.h"

namespace brenvik {
namespace {

// Checks the text table and the translator. TextEntries lists every key in enumerator order with
// its English default. QuantityFormIndex picks a plural-form slot for a number. TTranslation
// returns a table value only once a package is active. In export mode it instead records each
// requested default once as a "key=default" line until MarkExported. SetTexts runs every key
// through a translation, so Text then yields the translated text or the default.
TEST(LangTextsTest, AllKeysInTableOrderWithDistinctNames) {
  const auto entries = TextEntries();
  // 158 entries, so the last enumerator cSearchingInFile must equal 157, as checked below.
  ASSERT_EQ(entries.size(), 158u);
  std::set<std::string_view> names;
  for (const auto& entry : entries) {
    // Every key is more than one character and starts with a lower-case 'c'.
    EXPECT_TRUE(entry.Key.size() > 1 && entry.Key[0] == 'c') << entry.Key;
    EXPECT_FALSE(entry.Default.empty()) << entry.Key;
    names.insert(entry.Key);
  }
  // Equal sizes mean the set dropped no duplicate name.
  EXPECT_EQ(names.size(), entries.size()) << "keys are unique";
  // Spot checks of the order along the table, so an enumerator and its entry cannot drift apart.
  const std::vector<std::pair<TTextKey, std::string_view>> order = {
      {cFileSize, "cFileSize"},
      {cOpenContainingFolder, "cOpenContainingFolder"},
      {cExtractAndCleanTooltip, "cExtractAndCleanTooltip"},
      {cAutomationTooltip, "cAutomationTooltip"},
      {cBytes, "cBytes"},
      {cBytes24, "cBytes24"},
      {cAll, "cAll"},
      {cLines24, "cLines24"},
      {cUndoEditDialog, "cUndoEditDialog"},
      {cSaveDomainsToFile, "cSaveDomainsToFile"},
      {cAddresses24, "cAddresses24"},
      {cInDomains1, "cInDomains1"},
      {cVerifyEmailsTooltip, "cVerifyEmailsTooltip"},
      {cSearchingInFile, "cSearchingInFile"},
  };
  // Indexing the table by an enumerator must give the entry of the same name.
  for (const auto& [key, name] : order) EXPECT_EQ(entries[key].Key, name);
  EXPECT_EQ(cSearchingInFile, 157);
}

TEST(LangTextsTest, EnglishDefaults) {
  const std::vector<std::pair<TTextKey, std::string_view>> defaults = {
      {cAlreadyExists, "already exists"},
      {cOpenContainingFolder, "Open Containing Folder"},
      {cPleaseEnter, "Please, enter"},
      {cOrDirectory, "or directory"},
      {cPathWasNotFound, "Path was not found"},
      {cNewCountAddresses, "Count Addresses (Into File)"},
      {cMergeEmailLists, "Merge E-Mail Lists"},
      {cMiscUtilities, "Misc. Utilities"},
      {cExtractIPs, "Extract IPs"},
      {cTestAPI, "Test API"},
      {cAddFileWithDomainNames, "Add File(s) With Domain Names"},
      {cRemoveMXAsIP, "Remove %s having MX with these IP:"},
      {cNon, "non-"},
      {cInDomains, "in %s domains"},
      {cInDomains1, "in %s domain"},
      {cCantPerformOperation, "Can't perform operation."},
      {cUndoEditDialog, "Undo changes and close the \"%s\" dialog."},
      {cRange, "range"},
      {cKb, "Kb"},
      {cSortListsTooltip, "High speed sorting utility"},
      {cNewCountAddressesTooltip, "High speed address counting tool"},
      {cAutomationTooltip, "Automation tool"},
      {cBytes1, "byte"},
      {cLines1, "line"},
      {cAddresses1, "address"},
  };
  // The key name is streamed so a wrong default points at its entry.
  for (const auto& [key, text] : defaults)
    EXPECT_EQ(TextEntries()[key].Default, text) << TextEntries()[key].Key;
  // Each forms list keeps the "many" key in slot 0. Every slot from 2 on must default to that same
  // English text, so only slot 1, the singular, differs.
  for (const auto& forms : {kBytesForms, kLinesForms, kAddressesForms})
    for (size_t i = 2; i < forms.size(); ++i)
      EXPECT_EQ(TextEntries()[forms[i]].Default, TextEntries()[forms[0]].Default);
}

TEST(LangTextsTest, QuantityFormsByNumber) {
  // Positions: 0 many, 1 one, 2 "21", 3 "2", 4 "22", 5 "3", 6 "23", 7 "4", 8 "24".
  const std::vector<std::pair<int64_t, size_t>> cases = {
      {0, 0},  {1, 1},  {2, 3},  {3, 5},  {4, 7},  {5, 0},   {11, 0},  {12, 0}, {14, 0},  {19, 0},
      {21, 2}, {22, 4}, {23, 6}, {24, 8}, {25, 0}, {101, 2}, {111, 0}, {-1, 1}, {-22, 4}, {INT64_MIN, 0},
  };
  // Worked cases: 101 falls in slot 2 like 21, but 111 falls in slot 0 with the teens. -22 takes
  // the same slot as 22. INT64_MIN falls back to slot 0.
  for (const auto& [n, form] : cases) EXPECT_EQ(QuantityFormIndex(n), form) << n;
}

TEST(TranslationTest, TranslateWithAndWithoutATable) {
  TTranslation translation;
  // With an empty table and no active package the default comes back unchanged.
  EXPECT_EQ(translation.Translate("File", "cFile"), "File") << "no package";
  EXPECT_TRUE(translation.AddTableLine("cFile=Fichier"));
  // Adding lines alone is not enough; the package must also be marked active.
  EXPECT_EQ(translation.Translate("File", "cFile"), "File") << "table filled but no package active";

  translation.SetPackageActive(true);
  // Only the first '=' splits key from value, so the value keeps its later '='.
  EXPECT_TRUE(translation.AddTableLine("cAdd=Ajouter=plus"));
  EXPECT_TRUE(translation.AddTableLine("cEdit="));
  // A line with an empty key or with no '=' is refused.
  EXPECT_FALSE(translation.AddTableLine("=orphan"));
  EXPECT_FALSE(translation.AddTableLine("no separator"));
  EXPECT_EQ(translation.Translate("File", "cFile"), "Fichier");
  EXPECT_EQ(translation.Translate("File", "CFILE"), "Fichier") << "keys compare without regard to case";
  EXPECT_EQ(translation.Translate("Add", "cAdd"), "Ajouter=plus") << "split at the first =";
  EXPECT_EQ(translation.Translate("Edit", "cEdit"), "Edit") << "an empty value keeps the default";
  EXPECT_EQ(translation.Translate("Open", "cOpen"), "Open") << "a missing key keeps the default";
  // Translating with a package never queues anything for export.
  EXPECT_FALSE(translation.ExportPending());
}

TEST(TranslationTest, ExportModeStoresEveryDefault) {
  TTranslation translation;
  translation.SetExportMode(true);
  // In export mode the default is returned, not a table value.
  EXPECT_EQ(translation.Translate("File", "cFile"), "File");
  EXPECT_EQ(translation.Translate("Add", "cAdd"), "Add");
  // A repeated key is recorded only once, as the two table lines below show.
  EXPECT_EQ(translation.Translate("File", "cFile"), "File");
  EXPECT_TRUE(translation.ExportPending());
  EXPECT_EQ(translation.TableLines(), (std::vector<std::string>{"cFile=File", "cAdd=Add"}));
  // MarkExported clears the pending flag but keeps recording later keys.
  translation.MarkExported();
  EXPECT_FALSE(translation.ExportPending());
  translation.Translate("Open", "cOpen");
  EXPECT_TRUE(translation.ExportPending()) << "a text added after the export is pending again";
}

TEST(TranslationTest, SetTextsFillsEveryTextAndAMissingKeyKeepsItsDefault) {
  TTranslation translation;
  translation.SetPackageActive(true);
  translation.AddTableLine("cFileSize=Taille du fichier");
  translation.AddTableLine("cLines=lignes");
  // SetTexts fills every key's text from the table, with defaults where the table lacks a key.
  SetTexts(translation);
  EXPECT_EQ(Text(cFileSize), "Taille du fichier");
  EXPECT_EQ(Text(cLines), "lignes");
  EXPECT_EQ(Text(cFile), "File") << "the table lacks cFile";
  EXPECT_EQ(Text(cSearchingInFile), "Searching in file");

  TTranslation exporter;
  exporter.SetExportMode(true);
  SetTexts(exporter);
  const auto lines = exporter.TableLines();
  // An exporter sees all 158 keys in table order, first cFileSize and last cSearchingInFile.
  ASSERT_EQ(lines.size(), 158u);
  EXPECT_EQ(lines.front(), "cFileSize=File Size");
  EXPECT_EQ(lines.back(), "cSearchingInFile=Searching in file");
  // After SetTexts with the exporter, Text again gives the English defaults.
  EXPECT_EQ(Text(cFileSize), "File Size") << "export mode shows the English texts";
}

}  // namespace
}  // namespace brenvik
