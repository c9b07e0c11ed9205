// SPDX-License-Identifier: GPL-3.0-or-later
// The Remove Addresses action end to end: master minus suppression lists (plain and hashed) and
// minus domain endings; output, removed-lines file, backups, work files and summary checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::FixturePath;
using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

// MD5 digests of the addresses used below.
constexpr const char* kMd5John = "d4c74594d841139328695756648b6bd6";  // john@example.com
constexpr const char* kMd5Bob = "4b9bb80620f03eb3719e0a061c14283d";   // bob@example.com

// Fixture that runs RemoveAddresses on files in a "data" folder: each test writes or copies the
// master and suppression lists, registers the suppression lists with Suppress, and calls Run,
// which also fails the test if anything is left in TEMP.
class RemoveAddressesTest : public test::TEngineTest {
 protected:
  // Every test here shares these settings: DuplicateMode 1, the master at data/master.txt and the
  // output at data/out.txt, so the tests only supply file contents.
  void SetUp() override {
    TEngineTest::SetUp();
    // Copy and WriteFile write into data/, so the folder must exist before any test body runs.
    std::filesystem::create_directories(Path("data"));
    engine_.DuplicateMode = 1;
    engine_.MasterFile = Data("master.txt");
    engine_.OutputFile = Data("out.txt");
  }
  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  // Copies a fixture from the "remove/" fixture folder to data/ under the same name, overwriting
  // any earlier copy; it returns the target so the result can go straight into Suppress.
  std::filesystem::path Copy(std::string_view fixture) {
    const auto target = Data(fixture);
    std::filesystem::copy_file(FixturePath(std::string("remove/") + std::string(fixture)), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }
  // Each call appends one more suppression list to InputFiles, in call order; the lists persist
  // across Run calls within one test.
  void Suppress(const std::filesystem::path& name) { engine_.InputFiles.push_back({name, false}); }
  // The empty-TEMP check runs after every run, stopped runs included; the returned
  // Process->Message is the summary the tests compare.
  std::string Run() {
    engine_.RemoveAddresses(nullptr, nullptr);
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "work files left behind";
    return engine_.Process->Message;
  }
};

TEST_F(RemoveAddressesTest, MasterMinusOneSuppressedAddressWithSummary) {
  Copy("master.txt");
  Suppress(Copy("suppress.txt"));
  engine_.RemovedFile = Data("removed.txt");
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 0 duplicates. 1 emails removed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"one@x.com", "three@x.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"two@x.com"}));
  // master.bak equals the untouched fixture, so the master is backed up before it is sorted in
  // place.
  EXPECT_EQ(ReadFile(Data("master.txt")), Crlf({"one@x.com", "three@x.com", "two@x.com"}))
      << "sorted in place";
  EXPECT_EQ(ReadFile(Data("master.bak")), ReadFile(FixturePath("remove/master.txt")));

  // Again with an output and a removed-lines file present: both are backed up. The counts keep
  // the plural words; without a removed-lines file the lines are only counted.
  WriteFile(Data("master.txt"), Crlf({"b@x.com", "a@x.com", "b@x.com", "c@x.com", "a@x.com"}));
  WriteFile(Data("suppress.txt"), Crlf({"c@x.com", "a@x.com", "z@x.com"}));
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 2 duplicates. 2 emails removed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"b@x.com"}));
  // The first run's output and removed lines survive only as these .bak copies.
  EXPECT_EQ(ReadFile(Data("out.bak")), Crlf({"one@x.com", "three@x.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"a@x.com", "c@x.com"}));
  EXPECT_EQ(ReadFile(Data("removed.bak")), Crlf({"two@x.com"}));

  engine_.RemovedFile.clear();
  engine_.SortMasterFile = false;
  engine_.RemoveBackupFiles = true;
  // In this configuration the summary carries only the removed count and no duplicates part.
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 2 emails removed.");
  // The .bak names from the earlier runs, suppress.bak among them, are still present after this
  // run, and no other names appear.
  EXPECT_EQ(ListDir(Path("data")), (Names{"master.bak", "master.txt", "out.bak", "out.txt", "removed.bak",
                                          "removed.txt", "suppress.bak", "suppress.txt"}));
}

TEST_F(RemoveAddressesTest, Md5SuppressionMatchesLowerCaseDigestsAndDigestsPlainLines) {
  WriteFile(Data("master.txt"),
            Crlf({"john@example.com", "mary@example.com", "bob@example.com", "ann@example.com"}));
  std::string upperBob = kMd5Bob;
  for (auto& c : upperBob) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The suppression list mixes John's lower-case digest, a plain address, and Bob's digest in
  // upper case.
  WriteFile(Data("suppress.txt"), Crlf({kMd5John, "mary@example.com", upperBob}));
  Suppress(Data("suppress.txt"));
  engine_.DigestType = keyMD5;
  engine_.RemovedFile = Data("removed.txt");
  // Two lines are removed: john by his digest and mary because her plain suppression line is
  // hashed before comparing.
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 0 duplicates. 2 emails removed.");
  // Ordered by digest: ann 257c.., bob 4b9b.. | mary c96d.., john d4c7..; the upper-case digest
  // is hashed like any text and so matches nothing.
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"ann@example.com", "bob@example.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"mary@example.com", "john@example.com"}));
  EXPECT_EQ(ReadFile(Data("master.txt")),
            Crlf({"ann@example.com", "bob@example.com", "mary@example.com", "john@example.com"}))
      << "the master is re-sorted by the digests of its addresses";
}

TEST_F(RemoveAddressesTest, EveryDigestTypeAcceptsItsDigestWithOrWithout0x) {
  struct TCase {
    int Type;
    const char* Digest;
  };
  // Each case pairs a DigestType with a digest the test expects to match the john row; the SHA-512
  // literal is split over adjacent string literals that the compiler joins into one.
  const TCase cases[] = {
      {keyMD5, kMd5John},
      {keySHA1, "5224cb6fdd5bbe463af1db8ee499e858fcb79f81"},
      {keySHA256, "855f96e983f1f8e8be944692b6f719fd54329826cb62e98015efee8e2e071dd4"},
      {keySHA512,
       "6babad1875a55a69b6e98ef5e2be5bc56eeaf73b577dea867ba1bf48c247eaca8e97c861ad5d638029e720072e9b4da46ad0c"
       "8237ab78c0812"
       "36f9da89265247"},
  };
  // Registered once: the loop rewrites the same file, so the one InputFiles entry serves every
  // case.
  Suppress(Data("suppress.txt"));
  engine_.DigestType = keyNone;
  for (const auto& c : cases) {
    for (const std::string prefix : {"", "0x"}) {
      // Two columns per row: the address is the first field, and the whole row is what reaches
      // out.txt.
      WriteFile(Data("master.txt"), Crlf({"john@example.com,John", "other@example.com,Other"}));
      WriteFile(Data("suppress.txt"), Crlf({prefix + c.Digest}));
      engine_.DigestType = c.Type;
      engine_.MultiColumn = true;
      // Type number plus prefix, so a failure names the case that broke.
      const std::string label = std::to_string(c.Type) + prefix;
      EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 0 duplicates. 1 emails removed.") << label;
      EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"other@example.com,Other"})) << label;
    }
  }
}

TEST_F(RemoveAddressesTest, LowerCaseBeforeHashingOption) {
  Suppress(Data("suppress.txt"));
  engine_.DigestType = keyMD5;
  for (const bool lower : {false, true}) {
    // The master mixes a mixed-case address with a bare digest line that is used as it is.
    WriteFile(Data("master.txt"), Crlf({"John@Example.COM", kMd5Bob}));
    WriteFile(Data("suppress.txt"), Crlf({kMd5John, "BOB@example.com"}));
    engine_.LowerCaseBeforeHashing = lower;
    const std::string summary = Run();
    if (lower) {
      // The address is lower-cased before hashing on both sides; the digest in the master is
      // used as it is and now matches the lower-cased suppression address.
      EXPECT_EQ(summary, "Remove Addresses:\r\nProcess completed. 0 duplicates. 2 emails removed.");
      EXPECT_EQ(ReadFile(Data("out.txt")), "");
    } else {
      // Without lower-casing, the test expects neither mixed-case address to match, so both master
      // lines pass through.
      EXPECT_EQ(summary, "Remove Addresses:\r\nProcess completed. 0 duplicates. 0 emails removed.");
      EXPECT_NE(ReadFile(Data("out.txt")).find("John@Example.COM"), std::string::npos);
    }
  }
}

TEST_F(RemoveAddressesTest, DomainEndingsMatchWithoutDotBoundaryAndTestTheFirstField) {
  WriteFile(Data("master.txt"), Crlf({"a@example.com", "b@myexample.com", "c@EXAMPLE.COM", "d@example.org",
                                      "e@sub.gov", "f@x.com"}));
  WriteFile(Data("suppress.txt"), Crlf({"f@x.com"}));
  Suppress(Data("suppress.txt"));
  engine_.DomainEndings.Set({"Example.com", ".gov"});
  engine_.RemovedFile = Data("removed.txt");
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 0 duplicates. 5 emails removed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"d@example.org"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")),
            Crlf({"a@example.com", "b@myexample.com", "c@EXAMPLE.COM", "e@sub.gov", "f@x.com"}));

  // Multi-column: the domain test looks at the first field only, suppression at the address.
  WriteFile(Data("master.txt"),
            Crlf({"John,j@example.com", "k@example.com,Kim", "Lee,l@x.com", "m@y.com,Max"}));
  WriteFile(Data("suppress.txt"), Crlf({"l@x.com"}));
  engine_.MultiColumn = true;
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 0 duplicates. 2 emails removed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"John,j@example.com", "m@y.com,Max"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"k@example.com,Kim", "Lee,l@x.com"}));
}

TEST_F(RemoveAddressesTest, MoreThanFourSuppressionFilesKeepTheMasterFirst) {
  WriteFile(Data("master.txt"),
            Crlf({"a@x.com", "b@x.com", "c@x.com", "d@x.com", "e@x.com", "f@x.com", "g@x.com"}));
  const char* lines[] = {"g@x.com", "a@x.com", "", "c@x.com", "a@x.com", "e@x.com"};
  for (int i = 0; i < 6; ++i) {
    const auto name = Data("s" + std::to_string(i) + ".txt");
    // An empty C string has a zero first byte, so that file is written empty rather than as one
    // blank CRLF line.
    WriteFile(name, *lines[i] ? Crlf({lines[i]}) : "");
    Suppress(name);
  }
  engine_.RemovedFile = Data("removed.txt");
  engine_.RemoveBackupFiles = true;
  // a, c, e and g are removed; a, though suppressed twice, counts once, so the total is 4.
  EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess completed. 0 duplicates. 4 emails removed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), Crlf({"b@x.com", "d@x.com", "f@x.com"}));
  EXPECT_EQ(ReadFile(Data("removed.txt")), Crlf({"a@x.com", "c@x.com", "e@x.com", "g@x.com"}));
}

// A stop in each phase leaves the output and the removed-lines file as they were; the inputs
// are sorted already, so their in-place sorts change nothing.
TEST_F(RemoveAddressesTest, StopInEachPhaseLeavesOutputAndRemovedFileAsTheyWere) {
  const std::string master = Crlf({"a@x.com", "b@x.com", "c@x.com"});
  engine_.RemovedFile = Data("removed.txt");
  engine_.RemoveBackupFiles = true;
  Suppress(Data("suppress.txt"));
  // Each phase is a substring of a progress message: the first two catch the sort of the named
  // file, and the third catches the merge.
  for (const char* phase : {"suppress.txt\"\r\nSorting", "master.txt\"\r\nSorting", "Merging Files"}) {
    WriteFile(Data("master.txt"), master);
    WriteFile(Data("suppress.txt"), Crlf({"b@x.com"}));
    WriteFile(Data("out.txt"), "old output\r\n");
    WriteFile(Data("removed.txt"), "old removed\r\n");
    bool stopped = false;
    // The handler stops the process at the first message containing the phase and records that it
    // did, so the checks below prove that the stop really happened.
    engine_.Process->OnMessage = [&](TMLProcess& process) {
      if (process.Message.find(phase) != std::string::npos) {
        process.Terminate(true);
        stopped = true;
      }
    };
    EXPECT_EQ(Run(), "Remove Addresses:\r\nProcess terminated.") << phase;
    EXPECT_TRUE(stopped) << phase;
    EXPECT_EQ(ReadFile(Data("master.txt")), master) << phase;
    EXPECT_EQ(ReadFile(Data("out.txt")), "old output\r\n") << phase;
    EXPECT_EQ(ReadFile(Data("removed.txt")), "old removed\r\n") << phase;
    // The listing shows that a stopped run leaves no .bak files and no stray names in data/.
    EXPECT_EQ(ListDir(Path("data")), (Names{"master.txt", "out.txt", "removed.txt", "suppress.txt"}))
        << phase;
  }
}

}  // namespace
}  // namespace brenvik
