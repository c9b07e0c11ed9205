// SPDX-License-Identifier: GPL-3.0-or-later
// Extract Domains and Extract IPs end to end: real input and output files, the external sort,
// backups, the suffix files, and a stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cleaning/DomainTables.h"
#include "engine/MailListUtils.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

// Output goes to data/found.txt, long lines are capped at 20 bytes, and the suffix rules use the
// Public Suffix List syntax: "*.bd" is a wildcard and "!skip.x.bd" an exception.
class ExtractItemsTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("data"));
    engine_.OutputFile = Data("found.txt");
    engine_.ReadBlockSize = 7;  // items straddle the block boundaries
    engine_.MaxLineLength = 20;
    TDomainTables& tables = engine_.Recognition.DomainTables;
    tables.SetTopLevelDomains(LoadReferenceList(TReferenceList::TopLevelDomains, Path("program")));
    tables.SetDomainSuffixes({"com", "uk", "co.uk", "*.bd", "!skip.x.bd"});
  }

  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  void AddInput(std::string_view name, std::string_view content) {
    WriteFile(Data(name), content);
    engine_.InputFiles.push_back({Data(name), false});
  }
  // Duplicates are removed only together with sorting.
  void SortUnique(bool sort, bool unique) {
    engine_.Extract.Sort = sort;
    engine_.DuplicateMode = sort && unique ? 1 : 0;
  }
  void ExpectNoWorkFiles() {
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "work files left behind";
    for (const auto& name : ListDir(Path("data")))
      EXPECT_EQ(name.find(".part"), std::string::npos) << "work file left: " << name;
  }
};

TEST_F(ExtractItemsTest, DomainsSortedAndDeduplicatedWithBackup) {
  AddInput("a.txt", "Visit WWW.Example.COM today, mail bob@Shop.Example.CO.UK\r\nfile.txt report.zip\r\n");
  AddInput("b.txt", "see www.example.com and sub.example.com; a-.example.com example.notatld");
  WriteFile(Data("found.txt"), "previous\r\n");
  SortUnique(true, true);
  engine_.ExtractDomains(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Extract Domains:\r\nProcess completed. 1 duplicates removed.");
  EXPECT_EQ(ReadFile(Data("found.txt")),
            "report.zip\r\nshop.example.co.uk\r\nsub.example.com\r\nwww.example.com\r\n");
  EXPECT_EQ(ReadFile(Data("found.bak")), "previous\r\n");
  ExpectNoWorkFiles();

  // Email domains only, "www." suppressed, no sort: the order found; RemoveBackupFiles drops the
  // backup.
  engine_.Extract.EmailDomainsOnly = true;
  engine_.Extract.SuppressWww = true;
  engine_.RemoveBackupFiles = true;
  std::filesystem::remove(Data("found.bak"));
  SortUnique(false, true);
  AddInput("c.txt", "to: joe@WWW.Mail.Example.com, web www.other.com");
  engine_.ExtractDomains(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Extract Domains:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("found.txt")), "shop.example.co.uk\r\nmail.example.com\r\n");
  EXPECT_FALSE(std::filesystem::exists(Data("found.bak")));
}

TEST_F(ExtractItemsTest, DomainsFiledByPublicSuffix) {
  // Each domain is filed under its longest matching rule: co.uk beats uk, and x.y.bd falls under
  // "*.bd" as y.bd. co.uk itself goes to the uk file. host.unknown.de and the exception get no
  // file.
  AddInput("a.txt",
           "www.example.com shop.example.co.uk x.y.bd co.uk host.unknown.de mail.example.com "
           "a.skip.x.bd");
  WriteFile(Data("found-com.txt"), "old\r\n");
  SortUnique(true, true);
  engine_.Extract.SplitBySuffix = true;
  engine_.ExtractDomains(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Extract Domains:\r\nProcess completed. 0 duplicates removed.");
  EXPECT_EQ(ReadFile(Data("found-com.txt")), "mail.example.com\r\nwww.example.com\r\n");
  EXPECT_EQ(ReadFile(Data("found-com.bak")), "old\r\n");
  EXPECT_EQ(ReadFile(Data("found-co.uk.txt")), "shop.example.co.uk\r\n");
  EXPECT_EQ(ReadFile(Data("found-y.bd.txt")), "x.y.bd\r\n");
  EXPECT_EQ(ReadFile(Data("found-uk.txt")), "co.uk\r\n");
  // '.de' has no rule and 'skip.x.bd' is an exception: no file.
  EXPECT_EQ(ListDir(Path("data")), (Names{"a.txt", "found-co.uk.txt", "found-com.bak", "found-com.txt",
                                          "found-uk.txt", "found-y.bd.txt", "found.txt"}));
  // The engine reports suffix files as outputs of the run.
  EXPECT_TRUE(engine_.IsActiveOutput(Data("found-co.uk.txt")));
  ExpectNoWorkFiles();

  // A second run starts each suffix file afresh.
  engine_.ExtractDomains(nullptr, nullptr);
  EXPECT_EQ(ReadFile(Data("found-com.txt")), "mail.example.com\r\nwww.example.com\r\n");
}

TEST_F(ExtractItemsTest, StopKeepsThePreviousResults) {
  AddInput("a.txt", "www.example.com shop.example.co.uk x.y.bd");
  WriteFile(Data("found.txt"), "previous\r\n");
  WriteFile(Data("found-com.txt"), "old\r\n");
  SortUnique(true, true);
  engine_.Extract.SplitBySuffix = true;
  // The stop comes while the sorted domains are being split into suffix files. Neither result is
  // replaced, and no backup is made.
  engine_.Process->OnProgress = [](TMLProcess& process) {
    if (process.Message.find("Separating domains...") != std::string::npos) process.Terminate(true);
  };
  engine_.ExtractDomains(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Extract Domains:\r\nProcess terminated.");
  EXPECT_EQ(ReadFile(Data("found.txt")), "previous\r\n");
  EXPECT_EQ(ReadFile(Data("found-com.txt")), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists(Data("found.bak")));
  ExpectNoWorkFiles();
}

TEST_F(ExtractItemsTest, IpsAsWrittenAndFirstPerLine) {
  AddInput("log.txt",
           "10.0.0.1 - GET / from 192.168.001.010\r\n"
           "0.1.2.3 256.1.1.1 1.2.3 1234.1.1.1\r\n"
           "1.2.3.4.5.6.7.8\r\n"
           "10.0.0.1 again\r\n");
  SortUnique(false, false);
  engine_.ExtractIPs(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Extract IPs:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("found.txt")), "10.0.0.1\r\n192.168.001.010\r\n1.2.3.4\r\n4.5.6.7\r\n10.0.0.1\r\n");

  engine_.Extract.FirstIpOnly = true;
  SortUnique(true, true);
  engine_.ExtractIPs(nullptr, nullptr);
  EXPECT_EQ(engine_.Process->Message, "Extract IPs:\r\nProcess completed. 1 duplicates removed.");
  EXPECT_EQ(ReadFile(Data("found.txt")), "1.2.3.4\r\n10.0.0.1\r\n");
  EXPECT_EQ(ReadFile(Data("found.bak")), "10.0.0.1\r\n192.168.001.010\r\n1.2.3.4\r\n4.5.6.7\r\n10.0.0.1\r\n");
  ExpectNoWorkFiles();
}

}  // namespace
}  // namespace brenvik
