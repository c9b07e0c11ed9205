// SPDX-License-Identifier: GPL-3.0-or-later
// The block filter's parts: entry classification, domain-file matching with its boundaries,
// marking by strings, expressions, endings and fields, and matching threads that fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/io/FileSystem.h"
#include "engine/io/OutFile.h"
#include "engine/runtime/Errors.h"
#include "engine/text/SyncWriteStringList.h"
#include "listops/BlockFilter.h"
#include "listops/FilterPatterns.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using Strings = std::vector<std::string>;

// Tests build a fresh index or filter in each helper call. DomainMatch reduces a match to a bool.
// Marks reduces a marked table to a string of '1'/'0' pass flags, one per line, so each case reads
// as a single expected string. Remove mode is checked as the exact inverse of keep mode. The
// thread cases compare many threads against one, and a failing set-file write must reach both the
// log and an exception.
TEST(FilterPatternsTest, ClassifiesStringsAndExpressions) {
  // A doubled leading slash escapes to a plain string starting with '/', and an empty entry is
  // dropped. An entry wrapped in slashes is an expression, and the last slash closes it, as
  // "/a/b/" shows.
  const TFilterPatterns p = ClassifyFilterEntries({"abc", "//x", "/a.c/i", "^joe", "", "/a/b/"});
  EXPECT_EQ(p.Strings, (Strings{"abc", "/x", "^joe"}));
  EXPECT_EQ(p.Expressions, (Strings{"/a.c/i", "/a/b/"}));
  // An entry that opens with '/' but never closes it makes classification throw.
  for (const char* bad : {"/x", "/"}) {
    try {
      ClassifyFilterEntries({"ok", bad});
      ADD_FAILURE() << bad << " was accepted";
    } catch (const EBrenvikError& error) {
      EXPECT_STREQ(error.what(), "No ending symbol found: /");
    }
  }
}

// Whether `key` matches a domain file holding `entries` under the boundary options.
bool DomainMatch(const Strings& entries, bool at, bool dot, const std::string& key) {
  // The two flags are the '@' boundary and the dot boundary, in that order.
  TDomainFileIndex index(at, dot);
  for (const std::string& e : entries) index.AddLine(e);
  // Match fills extra with the columns after the matched entry; only the boolean is used here.
  std::string_view extra;
  return index.Match(key, extra);
}

TEST(DomainFileIndexTest, BoundariesDecideWhatAnEntryMatches) {
  struct TCase {
    const char* name;
    Strings entries;
    bool at, dot;
    std::string key;
    bool expected;
  };
  const std::vector<TCase> cases = {
      {"@: the domain itself", {"b.com"}, true, false, "joe@b.com", true},
      {"@: not a longer domain", {"b.com"}, true, false, "joe@ab.com", false},
      {"@: not a subdomain", {"b.com"}, true, false, "joe@x.b.com", false},
      {"@: not the bare entry", {"b.com"}, true, false, "b.com", false},
      {".: a subdomain", {"b.com"}, false, true, "joe@x.b.com", true},
      {".: not the domain after @", {"b.com"}, false, true, "joe@b.com", false},
      {"@ and .: both", {"b.com"}, true, true, "joe@x.b.com", true},
      {"no boundary: any ending", {"b.com"}, false, false, "joe@ab.com", true},
      {"no boundary: the entry itself", {"b.com"}, false, false, "b.com", true},
      {"letter case ignored", {"B.Com"}, true, false, "JOE@b.COM", true},
      {"entry longer than the key", {"xjoe@b.com"}, false, false, "joe@b.com", false},
      {"first field only, blanks trimmed", {" b.com ,extra"}, true, false, "joe@b.com", true},
      {"several @ in the key", {"b.com"}, true, false, "a@c@b.com", true},
  };
  for (const TCase& c : cases) EXPECT_EQ(DomainMatch(c.entries, c.at, c.dot, c.key), c.expected) << c.name;
}

// Keys that a scan of the domain file in reversed-key order passes by an entry for, before a
// later key that needs it: each key must still find its entry.
TEST(DomainFileIndexTest, KeysAfterOnePassingAnEntryStillMatchIt) {
  // "b.com" alone sorts (reversed) before "v@b.com" and passes the entry without matching.
  EXPECT_FALSE(DomainMatch({"b.com"}, true, false, "b.com"));
  EXPECT_TRUE(DomainMatch({"b.com"}, true, false, "v@b.com"));
  // "u@-b.com": "-" sorts before ".", so this key passes "b.com" before "v@c.b.com" needs it.
  EXPECT_FALSE(DomainMatch({"b.com", "a.b.com"}, true, true, "u@-b.com"));
  EXPECT_TRUE(DomainMatch({"b.com", "a.b.com"}, true, true, "v@c.b.com"));
}

TEST(DomainFileIndexTest, FirstEntryKeepsItsColumnsAndShortestEndingWins) {
  for (const bool dot : {false, true}) {
    TDomainFileIndex index(true, dot);
    index.AddLine("b.com,first");
    index.AddLine("B.COM,second");
    index.AddLine("x.b.com\tsub");
    index.AddLine(",no entry");
    // The case repeat of b.com and the line with an empty first field add no entry, leaving b.com
    // and x.b.com.
    EXPECT_EQ(index.Count(), 2u);
    std::string_view extra;
    ASSERT_TRUE(index.Match("joe@b.com", extra));
    // The first spelling's columns are kept, with their leading delimiter.
    EXPECT_EQ(extra, ",first");
    ASSERT_TRUE(index.Match("joe@x.b.com", extra));
    // With both boundaries b.com and x.b.com match; the shorter ending is taken.
    EXPECT_EQ(extra, dot ? ",first" : "\tsub");
  }
}

// Pass flags ("1"/"0") of `lines` marked by a filter built from `settings`.
std::string Marks(const TFilterSettings& settings, const Strings& lines, const Strings& domains = {},
                  Strings* extras = nullptr) {
  // No log callback is given, and domain lines are added only after construction.
  TBlockFilter filter(settings, {});
  for (const std::string& d : domains) filter.AddDomainLine(d);
  std::vector<TFilterLine> table;
  // Each record points into the caller's string, so the strings must outlive MarkLines. Pass
  // starts false.
  for (const std::string& line : lines) table.push_back({line.data(), line.size(), false, {}});
  filter.MarkLines(table);
  std::string marks;
  for (const TFilterLine& line : table) {
    marks += line.Pass ? '1' : '0';
    if (extras) extras->emplace_back(line.Extra);
  }
  return marks;
}

TEST(BlockFilterTest, KeepAndRemoveByStringsExpressionsAndEndings) {
  const Strings lines = {"joe@example.com", "ann@joe.org", "JOE@EXAMPLE.NET", "bob@mail.example.com"};
  struct TCase {
    const char* name;
    Strings patterns;
    Strings endings;
    std::string keep;
  };
  const std::vector<TCase> cases = {
      {"start anchor", {"^joe"}, {}, "1010"},
      {"end anchor", {".com$"}, {}, "1001"},
      {"both anchors: equal keys only", {"^joe@example.net$"}, {}, "0010"},
      {"plain string anywhere", {"joe"}, {}, "1110"},
      {"expression with i", {"/^joe@.*\\.net$/i"}, {}, "0010"},
      {"expression without i keeps case", {"/^joe@/"}, {}, "1000"},
      {"typed ending without boundary", {}, {"example.com"}, "1001"},
      {"typed ending, letter case ignored", {}, {".NET"}, "0010"},
      {"double slash searches for a slash", {"//x"}, {}, "0000"},
  };
  for (const TCase& c : cases) {
    TFilterSettings settings;
    settings.Patterns = c.patterns;
    settings.Endings = c.endings;
    EXPECT_EQ(Marks(settings, lines), c.keep) << c.name;
    // Remove mode on the same settings must give the inverse of the keep marks, line for line.
    settings.RemoveMode = true;
    std::string removeMarks = c.keep;
    for (char& m : removeMarks) m = m == '1' ? '0' : '1';
    EXPECT_EQ(Marks(settings, lines), removeMarks) << c.name << " (remove mode)";
  }
  TFilterSettings slash;
  slash.Patterns = {"//x"};
  // Only the line holding a literal "/x" passes, so "//x" is not an expression.
  EXPECT_EQ(Marks(slash, {"a/x@b.com", "ax@b.com"}), "10");
}

TEST(BlockFilterTest, ExpressionThatDoesNotCompileIsLoggedAndSkipped) {
  TFilterSettings settings;
  settings.Patterns = {"/a(/", "b"};
  Strings log;
  // The expression "/a(/" does not compile. It is reported once, during construction, through the
  // log callback.
  TBlockFilter filter(settings, [&](const std::string& line) { log.push_back(line); });
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("\r\n"), std::string::npos);
  std::string line = "xb";
  std::vector<TFilterLine> table = {{line.data(), line.size(), false, {}}};
  filter.MarkLines(table);
  // The plain string "b" still marks the line, so the bad expression is skipped rather than fatal.
  EXPECT_TRUE(table[0].Pass);
}

TEST(BlockFilterTest, MultiColumnKeysFieldsAndWholeLines) {
  const Strings lines = {"Joe,joe@a.com,London", "Ann,ann@b.com,joe street", "joe@c.com", "Nobody,none,x"};
  TFilterSettings settings;
  settings.MultiColumn = true;
  settings.Patterns = {"joe"};
  EXPECT_EQ(Marks(settings, lines), "1010") << "the address field only";
  settings.InWholeLines = true;
  // With whole lines, "joe street" in the second line matches too.
  EXPECT_EQ(Marks(settings, lines), "1110");
  settings.InWholeLines = false;
  settings.InFields = true;
  settings.Fields.set(2);  // field 3
  EXPECT_EQ(Marks(settings, lines), "0100") << "field 3 only; the third line has no field 3";
  settings.Patterns = {"^joe"};
  settings.Fields.reset();
  settings.Fields.set(0);
  EXPECT_EQ(Marks(settings, lines), "1010") << "anchors apply to each field";

  TFilterSettings endings;
  endings.MultiColumn = true;
  endings.Endings = {"b.com"};
  // The quotes around an address field are removed before the ending test, and "b.com.au" does not
  // end in "b.com".
  EXPECT_EQ(Marks(endings, {"\"ann@b.com\",x", "ann@b.com,x", "ann@b.com.au,x"}), "110");
}

TEST(BlockFilterTest, DomainFilesInKeepAndRemoveModeWithAppendedColumns) {
  const Strings lines = {"x,joe@a.com,1", "x,ann@b.com,2", "x,bob@sub.a.com,3"};
  const Strings domains = {"a.com,A1,A2", "c.com"};
  TFilterSettings settings;
  settings.MultiColumn = true;
  settings.AppendDomainColumns = true;
  Strings extras;
  EXPECT_EQ(Marks(settings, lines, domains, &extras), "100");
  EXPECT_EQ(extras, (Strings{",A1,A2", "", ""}));
  settings.DotBoundary = true;
  EXPECT_EQ(Marks(settings, lines, domains), "101");
  settings.RemoveMode = true;
  extras.clear();
  // Remove mode inverts the marks of the previous settings.
  EXPECT_EQ(Marks(settings, lines, domains, &extras), "010");
  EXPECT_EQ(extras, (Strings{"", "", ""})) << "columns are appended in keep mode only";
  // A line the patterns already keep is not looked up in the domain files.
  TFilterSettings keep;
  keep.MultiColumn = true;
  keep.AppendDomainColumns = true;
  keep.Patterns = {"joe"};
  extras.clear();
  // The line is kept by the pattern, so no domain columns are added to it.
  EXPECT_EQ(Marks(keep, lines, domains, &extras), "100");
  EXPECT_EQ(extras[0], "");
}

// The fixture gives each test a temporary directory reached through Path.
class BlockFilterThreadsTest : public test::TTempDirTest {};

// Marking with several threads gives the marks of one thread, line for line.
TEST_F(BlockFilterThreadsTest, ThreadsMarkTheirOwnRanges) {
  Strings lines;
  // 1001 lines, every third ending in keep.com, so the lines do not divide evenly among the
  // threads tried.
  for (int i = 0; i < 1001; ++i)
    lines.push_back("u" + std::to_string(i) + (i % 3 == 0 ? "@keep.com" : "@x.com"));
  TFilterSettings settings;
  settings.Patterns = {"keep.com$", "/^u1[0-9]*@/"};
  const std::string one = Marks(settings, lines);
  for (int threads : {2, 3, 64, 100}) {
    settings.Threads = threads;
    EXPECT_EQ(Marks(settings, lines), one) << threads << " threads";
  }
  EXPECT_EQ(Marks(settings, {"u3@keep.com"}), "1") << "fewer lines than threads";
}

// A per-domain set's file that cannot be written makes the marking thread fail: its message is
// logged and the block raises, so the run cannot end as if it were complete.
TEST_F(BlockFilterThreadsTest, FailingThreadIsLoggedAndRaises) {
  // The first write to set.txt fails with ENOSPC.
  test::TFaultyFileSystem faulty;
  faulty.Fail(test::TFaultyFileSystem::TOp::Write, "set.txt", 1, ENOSPC);
  TScopedFileSystem scoped(faulty);
  TSyncWriteStringList domains;
  domains.Add("bad.com");
  domains.Sort();
  TOutFile setFile(true);
  setFile.Open(Path("set.txt"));
  TFilterSettings settings;
  settings.MultiColumn = true;
  settings.Threads = 2;
  settings.Patterns = {"x"};
  // Lines whose domain appears in the list are copied to setFile.
  settings.DomainSets.push_back({&domains, &setFile});
  Strings log;
  TBlockFilter filter(settings, [&](const std::string& line) { log.push_back(line); });
  // A line longer than the writer's buffer goes out at once, so its write error shows here.
  std::string big = "u@bad.com," + std::string(TOutFile::kCapacity, 'y');
  std::string small = "v@ok.com";
  std::vector<TFilterLine> table = {{small.data(), small.size(), false, {}},
                                    {big.data(), big.size(), false, {}}};
  // The big line's domain is bad.com, so it goes to the set file, and that failed write surfaces
  // from MarkLines as EBrenvikError.
  EXPECT_THROW(filter.MarkLines(table), EBrenvikError);
  ASSERT_EQ(log.size(), 1u);
  // Exactly one log line, carrying the system error code.
  EXPECT_NE(log[0].find("System Error.  Code: " + std::to_string(ENOSPC)), std::string::npos) << log[0];
}

TEST_F(BlockFilterThreadsTest, DomainSetsReceiveLinesOfTheirDomains) {
  TSyncWriteStringList domains;
  domains.Add("b.com");
  domains.Sort();
  TOutFile setFile(true);
  setFile.Open(Path("set.txt"));
  TFilterSettings settings;
  settings.Threads = 2;
  settings.Endings = {"a.com"};
  settings.DomainSets.push_back({&domains, &setFile});
  EXPECT_EQ(Marks(settings, {"x@a.com", "y@B.com", "z@bb.com", "w@b.com"}), "1000");
  setFile.Close();
  const std::string written = test::ReadFile(Path("set.txt"));
  // The two threads may write their set lines in either order.
  EXPECT_TRUE(written == "y@B.com\r\nw@b.com\r\n" || written == "w@b.com\r\ny@B.com\r\n") << written;
}

}  // namespace
}  // namespace brenvik
