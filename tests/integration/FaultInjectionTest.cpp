// SPDX-License-Identifier: GPL-3.0-or-later
// Every action that replaces files, run again and again with one file-system call failing (see
// support/FaultRowTest.h for what must hold). Adding an action is one row of kActions.
#include <gtest/gtest.h>

#include <string>

#include "cleaning/DomainTables.h"
#include "cleaning/FieldList.h"
#include "engine/MailListUtils.h"
#include "support/FaultRowTest.h"

namespace brenvik {
namespace {

using test::Inputs;
using test::TFaultRow;
using test::TFiles;
using test::TFolders;

// Each row gives a test name, a lambda that configures a fresh TMailListUtils with paths built
// through the TFolders callable, and the member function to run. INSTANTIATE_TEST_SUITE_P below
// turns every row into one test per TEST_P, and the row name becomes the test name. gtest
// therefore needs each name to be unique and made only of letters, digits and underscores.
const TFaultRow kActions[] = {
    {"SortInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       // No OutputFile is set here, which is the only difference from SortTwoInputsIntoOutput
       // apart from the second input.
       Inputs(e, f, {"in.txt"});
       e.DuplicateMode = 1;
     },
     &TMailListUtils::SortLists},
    {"SortTwoInputsIntoOutput",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.txt");
       e.DuplicateMode = 1;
     },
     &TMailListUtils::SortLists},
    {"SortCountDuplicatesInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.CountDuplicatesMode = 2;
     },
     &TMailListUtils::SortLists},
    {"MergeIntoMaster",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.MasterFile = f("master.txt");
       e.OutputFile = f("out.txt");
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MergeLists},
    {"MergeJoiningRows",
     [](TMailListUtils& e, const TFolders& f) {
       // in2.txt is the only start file whose lines carry a second comma field (",extraN"), so
       // this row gives rows with more than one column to join.
       Inputs(e, f, {"in2.txt"});
       e.MasterFile = f("master.txt");
       e.OutputFile = f("out.txt");
       // DuplicateMode is 3 here, against 1 in MergeIntoMaster; the other difference is the single
       // input.
       e.DuplicateMode = 3;
     },
     &TMailListUtils::MergeLists},
    {"RemoveIntoOutput",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in2.txt"});
       e.MasterFile = f("master.txt");
       e.OutputFile = f("out.txt");
       e.RemovedFile = f("removed.txt");
       e.DuplicateMode = 1;
     },
     &TMailListUtils::RemoveAddresses},
    {"RemoveFromMasterInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       // No OutputFile is set, and master.txt holds addresses on d0.com to d3.com, so the d3.com
       // ending below matches about a quarter of its 90 lines.
       Inputs(e, f, {"in2.txt"});
       e.MasterFile = f("master.txt");
       e.DuplicateMode = 1;
       e.DomainEndings.Set({"d3.com"});
     },
     &TMailListUtils::RemoveAddresses},
    {"ExtractAndClean",
     [](TMailListUtils& e, const TFolders& f) {
       // text.txt holds free text with dotted numbers, addresses and host names mixed in one line,
       // unlike the plain address lists.
       Inputs(e, f, {"in.txt", "text.txt"});
       e.OutputFile = f("out.txt");
       e.Clean.RejectedFile = f("rejected.txt");
       e.Clean.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::CleanMailLists},
    {"ExtractDomains",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "text.txt"});
       e.OutputFile = f("out.txt");
       e.Extract.Sort = true;
       e.DuplicateMode = 1;
       // The top-level domain list is read from the program folder f.Program, not from the data
       // folder.
       e.Recognition.DomainTables.SetTopLevelDomains(
           LoadReferenceList(TReferenceList::TopLevelDomains, f.Program));
     },
     &TMailListUtils::ExtractDomains},
    {"ExtractIPs",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"text.txt"});
       e.OutputFile = f("out.txt");
       e.Extract.Sort = true;
     },
     &TMailListUtils::ExtractIPs},
    {"MiscReplaceInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.Misc.Mode = miscAddPrefix;
       e.Misc.ReplaceText = "p-";
       e.Misc.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MiscReplace},
    {"MiscExtractDomains",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.OutputFile = f("out.txt");
       e.Misc.Mode = miscExtractDomains;
       e.Misc.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MiscExtract},
    {"MiscLineBreaksInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt"});
       e.Misc.Mode = miscToLF;
     },
     &TMailListUtils::MiscConvertLineBreaks},
    {"RandomizeFilesInPlace",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
     },
     &TMailListUtils::RandomizeFiles},
    {"RandomizeFilesIntoOutputWithSuppression",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.txt");
       e.Suppress = true;
       e.SuppressionFile = f("master.txt");
       e.SuppressedFile = f("removed.txt");
     },
     &TMailListUtils::RandomizeFiles},
    {"RandomizeFile",
     [](TMailListUtils& e, const TFolders& f) {
       // The single-file actions set InputFile directly rather than going through Inputs.
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
     },
     &TMailListUtils::RandomizeFile},
    {"SplitFile",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.SetSplitOutput(f("part.txt"));
       e.SplitMin = e.SplitMax = 70;
     },
     &TMailListUtils::SplitFile},
    {"JoinLists",
     [](TMailListUtils& e, const TFolders& f) {
       e.JoinFirstFile = f("in.txt");
       e.JoinSecondFile = f("in2.txt");
       e.OutputFile = f("out.txt");
     },
     &TMailListUtils::JoinLists},
    {"MakeSample",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.Sample.Mode = 1;
       e.Sample.Size = 40;
     },
     &TMailListUtils::MakeSample},
    {"SeedAddresses",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.Seed.Criterion = 2;
       e.Seed.Number = 1;
       // Two seed addresses, each ended by CR LF like the start files.
       e.Seed.SeedList = "seed1@s.com\r\nseed2@s.com\r\n";
     },
     &TMailListUtils::SeedAddresses},
    {"BuildList",
     [](TMailListUtils& e, const TFolders& f) {
       e.OutputFile = f("out.txt");
       // names.txt from StartFiles holds 30 lines, name0 to name29.
       e.ListBuild.UserNameFiles.push_back({f("names.txt"), false});
       e.ListBuild.Domains = {"a.com", "b.org", "c.net"};
     },
     &TMailListUtils::BuildList},
    {"FilterKeep",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.RemovedFile = f("removed.txt");
       // One plain string and one slash-delimited expression, the two pattern forms
       // FilterAddressesTest covers.
       e.Filter.Patterns = {"^user1", "/d[34]\\.com$/"};
     },
     &TMailListUtils::FilterAddresses},
    {"FilterRemoveOnFourThreads",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.RemovedFile = f("removed.txt");
       e.Filter.RemoveMode = true;
       e.Filter.Endings = {"d2.com"};
       // Four threads, so the failing calls also hit the multi-threaded matching path.
       e.Filter.Threads = 4;
     },
     &TMailListUtils::FilterAddresses},
    {"MiscReplaceIntoOutput",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       e.OutputFile = f("out.txt");
       e.Misc.Mode = miscAddExtension;
       e.Misc.ReplaceText = ".x";
       e.Misc.Sort = true;
       e.DuplicateMode = 1;
     },
     &TMailListUtils::MiscReplace},
    {"CountIntoFile",
     [](TMailListUtils& e, const TFolders& f) {
       Inputs(e, f, {"in.txt", "in2.txt"});
       // The output ends in .csv, and StartFiles seeds out.csv with old contents too.
       e.OutputFile = f("out.csv");
     },
     &TMailListUtils::CountAddressesIntoFile},
    {"SeparateByDomainWithLineLimit",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.DuplicateMode = 1;
       // Parts are written into the data folder itself. in.txt spreads its 160 lines over d0.com
       // to d6.com, 22 or 23 lines each, which is more than MaxLinesPerFile for every domain.
       // Among the seeded targets are d1.com.txt and d3.com.2.txt.
       e.Separate.OutputDir = f.Data;
       e.Separate.AnyDomain = true;
       e.Separate.MaxLinesPerFile = 10;  // parts d.1.txt, d.2.txt, ... each sorted in place
     },
     &TMailListUtils::SeparateAddresses},
    {"SeparateListedDomainsRandomized",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("in.txt");
       e.OutputFile = f("out.txt");
       e.Separate.Mode = 1;
       e.Separate.OutputDir = f.Data;
       e.Separate.Domains = {"d1.com", "d2.com"};
       // misc.txt is also one of the targets StartFiles seeds with old contents.
       e.Separate.MiscFile = "misc.txt";
       e.Separate.RandomizeMisc = true;
       e.Separate.PacketSize = 5;
     },
     &TMailListUtils::SeparateAddresses},
    {"CorrelatedData",
     [](TMailListUtils& e, const TFolders& f) {
       e.InputFile = f("people.txt");
       e.OutputFile = f("out.txt");
       // people.txt has the header "email,first,last", so fields 2-3 are its two name columns.
       e.Correlated.Fields = ParseFieldList("2-3");
     },
     &TMailListUtils::FilterCorrelatedData},
    {"AppendDataSortingBothLists",
     [](TMailListUtils& e, const TFolders& f) {
       // in2.txt and people.txt both build addresses as "user" + (i times a factor mod 53) + "@d"
       // + (i mod 5), so many keys match and some stay unpaired on each side.
       e.JoinFirstFile = f("in2.txt");
       e.JoinSecondFile = f("people.txt");
       e.OutputFile = f("out.txt");
       e.UnmatchedFile = f("unmatched.txt");
       e.JoinMode = 1;
       e.SortFirst1 = e.SortFirst2 = true;
       // Only the second list starts with a header line; in2.txt has none.
       e.SkipHeader2 = true;
       e.OnlyMatched = true;
       e.KeepUnpaired1 = e.KeepUnpaired2 = true;
       e.JoinDelimiter = '\t';
       e.SetFieldList(1, "*");
       e.SetFieldList(2, "2-3");
     },
     &TMailListUtils::JoinLists},
};

// The files every row starts from: lists large enough for several read and write blocks and
// several sort runs, and old contents for every target a row may replace.
TFiles StartFiles() {
  // The files map from file name to full contents, keyed by bare name.
  TFiles files;
  std::string in, in2, master, names, text, people;
  for (int i = 0; i < 160; ++i)
    in += "user" + std::to_string(i * 37 % 101) + "@d" + std::to_string(i % 7) + ".com\r\n";
  for (int i = 0; i < 60; ++i)
    in2 += "user" + std::to_string(i * 11 % 53) + "@d" + std::to_string(i % 5) + ".com,extra" +
           std::to_string(i) + "\r\n";
  // user0 to user89 in order, on d0.com to d3.com by i mod 4.
  for (int i = 0; i < 90; ++i)
    master += "user" + std::to_string(i) + "@d" + std::to_string(i % 4) + ".com\r\n";
  for (int i = 0; i < 30; ++i) names += "name" + std::to_string(i) + "\r\n";
  // A header, then rows whose address shares a run of letters with a name field or not, some
  // of them with addresses of in2.txt.
  people = "email,first,last\r\n";
  for (int i = 0; i < 80; ++i)
    people += "user" + std::to_string(i * 7 % 53) + "@d" + std::to_string(i % 5) + ".com," +
              (i % 3 == 0 ? "Userton" : "Name") + std::to_string(i) + ",Smith\r\n";
  for (int i = 0; i < 40; ++i)
    text += "Line " + std::to_string(i) + " from 10.0." + std::to_string(i % 9) + ".1 mail x" +
            std::to_string(i) + "@host" + std::to_string(i % 6) + ".example.org, see www.site" +
            std::to_string(i % 4) + ".net\r\n";
  files["in.txt"] = in;
  files["in2.txt"] = in2;
  files["master.txt"] = master;
  files["names.txt"] = names;
  files["text.txt"] = text;
  files["people.txt"] = people;
  // Each old text contains its own file name, so no two targets start with equal contents.
  for (const char* target : {"out.txt", "out.csv", "removed.txt", "rejected.txt", "part0001.txt",
                             "unmatched.txt", "d1.com.txt", "d3.com.2.txt", "misc.txt"})
    files[target] = std::string("old ") + target + "\r\n";
  return files;
}

// The fault harness lives in TFaultRowTest. This fixture only adds gtest parameterization over
// TFaultRow and reports the current row through Row().
class FaultInjectionTest : public test::TFaultRowTest, public ::testing::WithParamInterface<TFaultRow> {
 protected:
  void SetUp() override {
    TFaultRowTest::SetUp();
    // start_ is filled after the base SetUp has run, so it holds StartFiles() whatever the base
    // set up before.
    start_ = StartFiles();
  }
  const TFaultRow& Row() const override { return GetParam(); }
};

TEST_P(FaultInjectionTest, EveryFailingCallLeavesTheUsersFilesWhole) {
  // The checks themselves are in TFaultRowTest; this test only passes the argument 40.
  ExpectEveryFailingCallLeavesTheFilesWhole(40);
}

TEST_P(FaultInjectionTest, UnsupportedLinksFallBackToCopies) {
  ExpectUnsupportedLinksFallBackToCopies();
}

// The name generator makes each test read as Actions/FaultInjectionTest.<test>/<row name>.
INSTANTIATE_TEST_SUITE_P(Actions, FaultInjectionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<TFaultRow>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace brenvik
