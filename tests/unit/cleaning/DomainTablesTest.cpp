// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning/BuiltInResources.h"
#include "cleaning/DomainTables.h"
#include "cleaning/IdnEncoder.h"
#include "cleaning/Utf8Text.h"
#include "engine/runtime/Errors.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using Entries = std::vector<std::string>;

// ProgramDir() is a fresh temporary folder, so a test sees a user copy of a list only if it writes
// one.
class DomainTablesTest : public test::TTempDirTest {};

TEST_F(DomainTablesTest, CountryDomainsFromAUserFile) {
  // The file mixes upper case, surrounding blanks, an empty line, a lone dot and an entry without
  // its leading dot, all with CRLF line ends.
  test::WriteFile(ProgramDir() / "cntrdoms.txt", "UK\r\n .de \r\n\r\n.\r\nfr\r\n");
  const Entries entries = LoadReferenceList(TReferenceList::CountryDomains, ProgramDir());
  TDomainTables tables;
  tables.SetCountryDomains(entries);
  // Entries come out lower-cased, trimmed and given a leading dot; empty and dot-only lines are
  // dropped, and each entry, the last included, is followed by '|'.
  EXPECT_EQ(tables.CountryDomainList.Text(), ".uk|.de|.fr|");
  // Lengths count the leading dot, so ".uk" gives 3.
  EXPECT_EQ(tables.CountryDomainList.Shortest(), 3);
  EXPECT_EQ(tables.CountryDomainList.Longest(), 3);
  // Lookup ignores case.
  EXPECT_TRUE(tables.CountryDomainList.Contains(".DE"));
  EXPECT_FALSE(tables.CountryDomainList.Contains(".com"));
}

TEST_F(DomainTablesTest, CountryDomainEntriesBeyondLatin1CountAsEmpty) {
  TCountryDomainList list;
  list.Set({"\xD1\x80\xD1\x84", ".museum", "it"});  // the first is Cyrillic
  EXPECT_EQ(list.Text(), ".museum|.it|");
  EXPECT_EQ(list.Shortest(), 3);
  // Only ".museum" (7) and ".it" (3) remain, so they set the extremes.
  EXPECT_EQ(list.Longest(), 7);
  // Both entries reduce to nothing once blanks and the dot are removed, leaving no entries at all.
  list.Set({"", " . "});
  EXPECT_TRUE(list.Absent());
  EXPECT_FALSE(list.Contains(".de")) << "an absent list matches nothing";
}

TEST_F(DomainTablesTest, BuiltInListsAreUsedWithoutUserCopies) {
  const Entries countries = LoadReferenceList(TReferenceList::CountryDomains, ProgramDir());
  // Without a user file the built-in list is returned; the test pins its size and its first and
  // last entries.
  ASSERT_EQ(countries.size(), 252u);
  EXPECT_EQ(countries.front(), ".ac");
  EXPECT_EQ(countries.back(), ".zw");

  TDomainTables tables;
  tables.SetTopLevelDomains(LoadReferenceList(TReferenceList::TopLevelDomains, ProgramDir()));
  // Lookup ignores case and also accepts an entry in xn-- form.
  for (const char* name : {"com", "DE", "museum", "xn--p1ai", "info"})
    EXPECT_TRUE(tables.IsTopLevelDomain(name)) << name;
  EXPECT_FALSE(tables.IsTopLevelDomain("notatld"));

  tables.SetDomainSuffixes(LoadReferenceList(TReferenceList::DomainSuffixes, ProgramDir()));
  const TSuffixRule uk = tables.FindSuffixRule("co.uk");
  // A plain rule found alone reports neither wildcard nor exception.
  EXPECT_TRUE(uk.Found && uk.Plain && !uk.Wildcard && !uk.Exception);
  const TSuffixRule ck = tables.FindSuffixRule("ck");  // "*.ck" and "!www.ck"
  EXPECT_TRUE(ck.Found && ck.Wildcard);
  EXPECT_TRUE(tables.FindSuffixRule("www.ck").Exception);
  // A name with no rule of its own reports Found as false.
  EXPECT_FALSE(tables.FindSuffixRule("example.com").Found);
}

TEST_F(DomainTablesTest, UserCopyReplacesTheBuiltInListAndIsWrittenAsUtf8CrLf) {
  // The check first confirms that no user copy exists, so the save itself must create the file.
  EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "tld.txt"));
  SaveReferenceList(TReferenceList::TopLevelDomains, {"COM", "\xC3\xA9t\xC3\xA9"}, ProgramDir());
  // Saving keeps the given case and UTF-8 bytes and ends each entry, the last included, with CRLF.
  EXPECT_EQ(test::ReadFile(ProgramDir() / "tld.txt"), "COM\r\n\xC3\xA9t\xC3\xA9\r\n");
  // Loading a user copy returns its entries as written, without the normalising that the tables
  // apply later.
  EXPECT_EQ(LoadReferenceList(TReferenceList::TopLevelDomains, ProgramDir()),
            (Entries{"COM", "\xC3\xA9t\xC3\xA9"}));
}

TEST_F(DomainTablesTest, UnreadableUserCopyRaises) {
  std::filesystem::create_directories(ProgramDir() / "domsfx.txt");  // a folder cannot be read as a list
  EXPECT_THROW(LoadReferenceList(TReferenceList::DomainSuffixes, ProgramDir()), std::exception);
}

TEST_F(DomainTablesTest, TopLevelDomainBuckets) {
  TTopLevelDomainTable table;
  // The input holds a comment line, mixed case, a padded entry with a dot, a one-letter name, a
  // digit-first name and a name starting with a non-ASCII byte.
  table.SetTopLevelDomains({"# Version 2020051900", "DE", "COM", "MUSEUM", " .info ", "x", "1a",
                            "\xC3\xA9"
                            "a"});
  for (const char* name : {"de", "DE", "com", "museum", "info"})
    EXPECT_TRUE(table.IsTopLevelDomain(name)) << name;
  // Prefixes such as "co" or "muse" do not match longer entries, and nothing from the comment line
  // is stored.
  for (const char* name : {"co", "cox", "muse", "d", "", "1a", "version"})
    EXPECT_FALSE(table.IsTopLevelDomain(name)) << name;
  // 'info' lives in bucket "in" as "fo"; 'com' sets the bit of 'm' in bucket "co".
  const TTopLevelDomains& in = table.Bucket(static_cast<size_t>(DomainBucket("in")));
  EXPECT_EQ(in.Longer(), (Entries{"fo"}));
  const TTopLevelDomains& co = table.Bucket(static_cast<size_t>(DomainBucket("co")));
  EXPECT_FALSE(co.TwoLetter());
  // Bit 12 ('m' - 'a') of bucket "co" is the only one set, because "com" is the only three-letter
  // entry in that bucket.
  EXPECT_EQ(co.ThirdLetters(), uint32_t{1} << ('m' - 'a'));
  // The numbers fit a bucket of first letter * 32 + second letter, with a = 1 and case ignored:
  // "aa" = 32 + 1 = 33, "ZZ" = 26 * 32 + 26 = 858; a digit gives -1.
  EXPECT_EQ(DomainBucket("aa"), 33);
  EXPECT_EQ(DomainBucket("ZZ"), 858);
  EXPECT_EQ(DomainBucket("a1"), -1);
}

TEST_F(DomainTablesTest, SuffixRuleKindsAndMerging) {
  TDomainSuffixTable table;
  table.SetDomainSuffixes(
      {"// comment", "", "*.ab", "!xy.ab", "!x.ab", "ab", "123.com", "\xC3\xA9xample.fr", "  CO.UK  "});
  const TSuffixRule ab = table.FindSuffixRule("ab");
  EXPECT_TRUE(ab.Found && ab.Plain && ab.Wildcard && !ab.Exception) << "'*.ab' and 'ab' merge into one entry";
  const TSuffixRule xy = table.FindSuffixRule("xy.ab");
  EXPECT_TRUE(xy.Found && xy.Exception && !xy.Plain && !xy.Wildcard);
  EXPECT_FALSE(table.FindSuffixRule("x.ab").Found) << "a rule must start with two letters";
  EXPECT_TRUE(table.FindSuffixRule("co.uk").Plain);
  EXPECT_FALSE(table.FindSuffixRule("123.com").Found) << "a rule starting with a digit is not stored";
  EXPECT_FALSE(table.FindSuffixRule("xn--xample-9ua.fr").Found)
      << "a rule starting below U+0100 is not stored";
  // Bucket "ab" holds one entry, the merged "ab"; "xy.ab" is filed under the two letters it starts
  // with.
  EXPECT_EQ(table.Bucket(static_cast<size_t>(DomainBucket("ab"))).Size(), 1u);
}

TEST_F(DomainTablesTest, InternationalisedSuffixesAreStoredInXnForm) {
  TDomainSuffixTable table;
  // A Chinese word followed by '.cn', and an upper-case Cyrillic label that is lower-cased first.
  table.SetDomainSuffixes({"\xE5\x85\xAC\xE5\x8F\xB8.cn", "\xD0\xA0\xD0\xA4"});
  // Lookups use the xn-- form of the stored rules, so the ASCII encoding is what finds them.
  EXPECT_TRUE(table.FindSuffixRule("xn--55qx5d.cn").Plain);
  EXPECT_TRUE(table.FindSuffixRule("xn--p1ai").Plain);
}

// The sample strings of RFC 3492, section 7.1.
TEST_F(DomainTablesTest, PunycodeRfcSamples) {
  struct TSample {
    const char* Name;
    std::u32string Input;
    const char* Encoded;
  } samples[] = {
      {"A Arabic",
       U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A"
       U"\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {"B Chinese (simplified)", U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
       "ihqwcrb4cv8a8dqg056pqjye"},
      {"C Chinese (traditional)", U"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587",
       "ihqwctvzc91f659drss3x8bo0yb"},
      {"D Czech", U"Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky", "Proprostnemluvesky-uyb24dma41a"},
      {"E Hebrew",
       U"\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1\u05E8\u05D9"
       U"\u05DD"
       U"\u05E2\u05D1\u05E8\u05D9\u05EA",
       "4dbcagdahymbxekheh6e0a7fei0b"},
      {"F Hindi",
       U"\u092F\u0939\u0932\u094B\u0917\u0939\u093F\u0928\u094D\u0926\u0940\u0915\u094D\u092F\u094B\u0902"
       U"\u0928"
       U"\u0939\u0940\u0902\u092C\u094B\u0932\u0938\u0915\u0924\u0947\u0939\u0948\u0902",
       "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
      {"G Japanese",
       U"\u306A\u305C\u307F\u3093\u306A\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u3066\u304F\u308C\u306A\u3044"
       U"\u306E\u304B",
       "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
      {"L", U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
      {"R", U"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", "d9juau41awczczp"},
      {"S", U"-> $1.00 <-", "-> $1.00 <--"},
  };
  // The results carry no "xn--" prefix; basic characters keep their case and position before the
  // last '-', and the all-ASCII sample S just gains that trailing '-'.
  for (const TSample& s : samples) EXPECT_EQ(PunycodeEncode(s.Input), s.Encoded) << s.Name;
}

TEST_F(DomainTablesTest, EncodeIdnDomainEncodesOnlyNonAsciiLabels) {
  // An all-ASCII domain comes back unchanged.
  EXPECT_EQ(EncodeIdnDomain("www.example.com"), "www.example.com");
  // Each non-ASCII label is encoded on its own and given the xn-- prefix.
  EXPECT_EQ(EncodeIdnDomain("\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84"),
            "xn--e1afmkfd.xn--p1ai");
  // Only the first label is non-ASCII, so ".de" stays as written.
  EXPECT_EQ(EncodeIdnDomain("b\xC3\xBC"
                            "cher.de"),
            "xn--bcher-kva.de");
  EXPECT_EQ(EncodeIdnDomain(""), "");
  // Empty input and empty labels pass through unchanged.
  EXPECT_EQ(EncodeIdnDomain("a..b"), "a..b");
}

TEST_F(DomainTablesTest, BuiltInResourcesByName) {
  EXPECT_TRUE(BuiltInResource("CNTRDOMS").starts_with(".ac\r\n"));
  EXPECT_TRUE(BuiltInResource("TLD").starts_with("#"));
  EXPECT_NE(BuiltInResource("DOMSFX").find("// ===BEGIN ICANN DOMAINS==="), std::string_view::npos);
  // An unknown name yields an empty view, not an error.
  EXPECT_TRUE(BuiltInResource("NOPE").empty());
}

}  // namespace
}  // namespace brenvik
