// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ScanRig.h"
#include "cleaning/BlockAddressExtractor.h"
#include "cleaning/EmailScanStream.h"
#include "cleaning/EmailStringScanner.h"
#include "cleaning/OemToAnsi.h"
#include "cleaning/SkipCharacters.h"
#include "engine/io/BlockReader.h"
#include "engine/runtime/MLProcess.h"

namespace brenvik {
namespace {

using Lines = std::vector<std::string>;

// ScanString runs the string scanner and Extract runs the block extractor, each on a fresh rig.
// Both return the output lines read back after Finish.
class ScannerTest : public test::TTempDirTest {
 protected:
  Lines ScanString(const std::string& text, TAddressRules rules = {}) {
    test::TScanRig rig(Dir(), rules);
    TEmailStringScanner scanner(*rig.Emitter);
    scanner.ScanString(text);
    return rig.Finish();
  }

  // Feeds `text` to the block extractor in blocks ending at `cuts`; returns output and
  // rejected lines, and the duplicates count through `duplicates`.
  Lines Extract(const std::string& text, const std::vector<size_t>& cuts, Lines* rejected = nullptr,
                TAddressRules rules = {}, size_t maxLineLength = 64, uint64_t* duplicates = nullptr) {
    test::TScanRig rig(Dir(), rules);
    TBlockAddressExtractor extractor(*rig.Emitter, maxLineLength);
    size_t from = 0;
    // Runs cuts.size() + 1 times, and the last block runs to the end of the text and is flagged
    // last. For example, 50 bytes with cuts {20} give blocks [0,20) and [20,50). A cut at 0 or at
    // the text's size yields an empty block.
    for (size_t i = 0; i <= cuts.size(); ++i) {
      const size_t to = i < cuts.size() ? cuts[i] : text.size();
      extractor.ExtractAddressesFromBlock(text.data() + from, to - from, i == cuts.size());
      from = to;
    }
    const Lines out = rig.Finish();
    if (rejected) *rejected = rig.Rejected;
    if (duplicates) *duplicates = rig.Duplicates;
    return out;
  }
};

// Angle brackets, quotes and separators around addresses are left out, and every address is
// lower-cased.
TEST_F(ScannerTest, StringScannerFindsEveryAddressLowerCased) {
  EXPECT_EQ(ScanString("To: ab@example.com, <CD@Example.ORG>; \"ef.gh@mail.example.net\""),
            (Lines{"ab@example.com", "cd@example.org", "ef.gh@mail.example.net"}));
}

// Without the AOL rule, the candidate starts after the last blank. With it, blank-separated words
// before an aol.com address join the local part ("JOHN user" gives "johnuser"), while other
// domains keep just the last word. A second '@' in one candidate, or no '@', gives no output.
TEST_F(ScannerTest, CandidateLocationAndAolRule) {
  TAddressRules aol;
  aol.AllowAolSpaces = true;
  struct TCase {
    const char* Text;
    bool AllowAol;
    Lines Expected;
  } cases[] = {
      {"Contact: john user@example.com", true, {"user@example.com"}},
      {"Contact: john user@example.com", false, {"user@example.com"}},
      {"JOHN user@AOL.COM", true, {"johnuser@aol.com"}},
      {"JOHN user@AOL.COM", false, {"user@aol.com"}},
      {"write to bob@example.com", true, {"bob@example.com"}},
      {"  j o e@aol.com", true, {"joe@aol.com"}},
      {"x@y@example.com", false, {}},
      {"mail@me: ab@example.com!", false, {"ab@example.com"}},
      {"no at sign here", false, {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ScanString(c.Text, c.AllowAol ? aol : TAddressRules{}), c.Expected)
        << c.Text << " aol=" << c.AllowAol;
}

TEST_F(ScannerTest, NoDuplicateDomainsKeepsTheFirstAddressOfEachDomain) {
  TAddressRules rules;
  rules.NoDuplicateDomains = true;
  test::TScanRig rig(Dir(), rules);
  TEmailStringScanner scanner(*rig.Emitter);
  scanner.ScanString("ab@example.com cd@EXAMPLE.com ef@example.org");
  EXPECT_EQ(rig.Finish(), (Lines{"ab@example.com", "ef@example.org"}));
  EXPECT_EQ(rig.Duplicates, 1u);
  // The repeated domain is counted in Duplicates but, unlike with the record cleaner, not written
  // as a rejected line.
  EXPECT_TRUE(rig.Rejected.empty()) << "the string scanner writes no rejected lines";
}

TEST_F(ScannerTest, FilenameColumnFollowsTheAddress) {
  test::TScanRig rig(Dir());
  const std::string name = "list.txt";
  rig.UseFilenameColumn(',', &name);
  TEmailStringScanner scanner(*rig.Emitter);
  scanner.ScanString("ab@example.com");
  EXPECT_EQ(rig.Finish(), (Lines{"ab@example.com,list.txt"}));
}

TEST_F(ScannerTest, BlockExtractorAccountsForEveryAtSign) {
  Lines rejected;
  uint64_t duplicates = 0;
  TAddressRules rules;
  rules.NoDuplicateDomains = true;
  const std::string text = "ab@example.com a@example.com x@y@example.com cd@example.com @ ef@example.org";
  const Lines out = Extract(text, {}, &rejected, rules, 64, &duplicates);
  EXPECT_EQ(out, (Lines{"ab@example.com", "ef@example.org"}));
  EXPECT_EQ(rejected, (Lines{"a@example.com", "x@y", "@example.com", "cd@example.com", "@"}));
  EXPECT_EQ(duplicates, 1u);
  EXPECT_EQ(out.size() + rejected.size(), static_cast<size_t>(std::count(text.begin(), text.end(), '@')));
}

// Tries every cut from 0 to the text's size, including cuts inside the address and empty first or
// last blocks.
TEST_F(ScannerTest, AddressSplitAcrossTwoBlocksIsFoundOnceAndIntact) {
  const std::string text = "some text before first.person@mail.example.com and after";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    Lines rejected;
    EXPECT_EQ(Extract(text, {cut}, &rejected), (Lines{"first.person@mail.example.com"})) << "cut at " << cut;
    EXPECT_TRUE(rejected.empty()) << "cut at " << cut;
  }
}

// Seed 7 fixes the text. The 60 planted addresses guarantee at least 60 output lines, and the
// steps around 64 straddle the default line length passed by Extract.
TEST_F(ScannerTest, BlockSplitsNeverChangeTheResult) {
  // Random text dense in address characters, blanks and '@'; every way of cutting it into
  // blocks must give the same lines as one block, with each '@' accounted for once.
  std::mt19937 random(7);
  const std::string alphabet = "abcXYZ019.-_@  ,;\n\r<>";
  std::string text;
  for (int i = 0; i < 60; ++i) {
    for (int k = 0; k < 50; ++k) text += alphabet[random() % alphabet.size()];
    text += " q" + std::to_string(i) + "x@example.com ";
  }
  Lines wholeRejected;
  const Lines whole = Extract(text, {}, &wholeRejected);
  EXPECT_GE(whole.size(), 60u);
  EXPECT_EQ(whole.size() + wholeRejected.size(),
            static_cast<size_t>(std::count(text.begin(), text.end(), '@')));
  for (const size_t step : {1u, 2u, 63u, 64u, 65u, 127u, 500u}) {
    std::vector<size_t> cuts;
    for (size_t at = step; at < text.size(); at += step) cuts.push_back(at);
    Lines rejected;
    EXPECT_EQ(Extract(text, cuts, &rejected), whole) << "blocks of " << step;
    EXPECT_EQ(rejected, wholeRejected) << "blocks of " << step;
  }
}

TEST_F(ScannerTest, CandidatesAreBoundedByTheLineLength) {
  // A local part far longer than the line length is cut to it; the carry-over stays bounded.
  const std::string text = std::string(300, 'a') + "@example.com";
  Lines rejected;
  TAddressRules rules;
  rules.MaxAddressLength = 0;
  // With line length 64 and "@example.com" taking 12 characters, the kept candidate is 52 'a's
  // plus the domain, 64 in all. Every cut falls inside the local part.
  const Lines out = Extract(text, {100, 200, 290}, &rejected, rules, 64);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::string(64 - 12, 'a') + "@example.com");
}

TEST_F(ScannerTest, BlockReaderWithSmallViewsFeedsTheExtractor) {
  // The real reader with 64-byte views: an address straddles every view boundary once.
  std::string text;
  Lines expected;
  for (int i = 0; i < 40; ++i) {
    const std::string address = "user" + std::to_string(i) + "@host" + std::to_string(i) + ".example.com";
    // i % 13 leading blanks shift each line against the 64-byte views, so addresses land at varied
    // offsets within the views.
    text += std::string(static_cast<size_t>(i % 13), ' ') + "<" + address + ">\r\n";
    expected.push_back(address);
  }
  test::WriteFile(Path("in.txt"), text);
  test::TScanRig rig(Dir());
  TBlockAddressExtractor extractor(*rig.Emitter, 64);
  TMLProcess process;
  TBlockReaderSettings settings;
  settings.ReadBlockSize = 64;
  TBlockReadRequest request;
  request.FileName = Path("in.txt");
  request.StageText = "Extracting...";
  ProcessFileBlocks(process, settings, request, [&](TBlock& block) {
    // Reset on the first block clears any carry-over before the file's data starts.
    if (block.IsFirst) extractor.Reset();
    extractor.ExtractAddressesFromBlock(block.Data, block.Length, block.IsLast);
    return false;
  });
  EXPECT_EQ(rig.Finish(), expected);
  EXPECT_TRUE(rig.Rejected.empty());
}

TEST_F(ScannerTest, ScanStreamFindsAddressesAcrossItsWindowOnceAndIntact) {
  // Addresses placed across the window's boundary (6 KiB) and its end (8 KiB), written in
  // pieces of several sizes.
  std::string text;
  Lines expected;
  int n = 0;
  // Positions just before 6 KiB (6144) and 8 KiB (8192) and beyond, so addresses straddle both the
  // window's boundary and its end.
  for (const size_t position : {6130u, 6140u, 8180u, 8190u, 14330u, 16380u, 20000u}) {
    while (text.size() < position) text += "lorem ipsum ";
    const std::string address = "person" + std::to_string(n++) + "@example.com";
    text += address + " ";
    expected.push_back(address);
  }
  // For each piece size, Write must accept the whole piece. The stream is flushed and destroyed
  // inside the inner scope before Finish reads the files, and the process position must then equal
  // the text size.
  for (const size_t piece : {1u, 7u, 4096u, 8192u, 100000u}) {
    test::TScanRig rig(Dir());
    TMLProcess process;
    process.BeginStage("member", static_cast<int64_t>(text.size()));
    {
      TEmailScanStream stream(*rig.Emitter, nullptr, nullptr, &process);
      for (size_t at = 0; at < text.size(); at += piece)
        EXPECT_EQ(stream.Write(text.data() + at, std::min(piece, text.size() - at)),
                  std::min(piece, text.size() - at));
      stream.Flush();
    }
    EXPECT_EQ(rig.Finish(), expected) << "pieces of " << piece;
    EXPECT_EQ(process.Position, text.size());
  }
}

// Translation through the table comes before skipping. The skip pattern names a-z, '@' and '.', so
// '!' is dropped as well. The text is split into two literals so that "cd" is not read as part of
// the \x81 escape.
TEST_F(ScannerTest, ScanStreamTranslatesThenSkips) {
  bool skip[256];
  ASSERT_TRUE(SetSkipCharacters("a-z@.", skip));
  test::TScanRig rig(Dir());
  TEmailScanStream stream(*rig.Emitter, OemToAnsiTable().data(), skip, nullptr);
  // 0x81 is u-umlaut in CP437; after translation it is not named by the pattern and dropped.
  const std::string text =
      "ab\x81"
      "cd@exa!mple.com";
  stream.Write(text.data(), text.size());
  stream.Flush();
  EXPECT_EQ(rig.Finish(), (Lines{"abcd@example.com"}));
}

TEST_F(ScannerTest, SetSkipCharactersPatterns) {
  bool table[256];
  const auto named = [&](int b) { return !table[b & 0xFF]; };
  // An empty pattern returns false and leaves no byte marked for skipping.
  EXPECT_FALSE(SetSkipCharacters("", table));
  EXPECT_TRUE(std::none_of(table, table + 256, [](bool b) { return b; }));

  // The pattern holds the range a-c, an escaped '-', an escaped backslash, 'x' and a trailing '-'.
  // TAB, LF, CR and comma count as named even though the pattern does not list them.
  ASSERT_TRUE(SetSkipCharacters("a-c\\-\\\\x-", table));
  for (const int b : {'a', 'b', 'c', '-', '\\', 'x', '\t', '\n', '\r', ','}) EXPECT_TRUE(named(b)) << b;
  for (const int b : {int{'d'}, int{'A'}, int{'@'}, int{' '}, 0xE9}) EXPECT_FALSE(named(b)) << b;

  ASSERT_TRUE(SetSkipCharacters("z-a", table));  // a reversed range names nothing
  EXPECT_FALSE(named('m'));
  EXPECT_FALSE(named('z'));

  ASSERT_TRUE(SetSkipCharacters("\\[-\\]", table));  // escaped range ends
  EXPECT_TRUE(named('[') && named('\\') && named(']'));
  EXPECT_FALSE(named('^'));

  // Naming every byte leaves nothing to skip: the filter is off.
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\\' && b != '-') all += static_cast<char>(b);
  all += "\\\\\\-";
  // The NUL byte is added after building, since a std::string can hold it where a C string literal
  // would end.
  all.insert(all.begin(), '\0');
  EXPECT_FALSE(SetSkipCharacters(all, table));
}

TEST_F(ScannerTest, OemToAnsiTable) {
  const auto& table = OemToAnsiTable();
  EXPECT_EQ(table[0], 0);
  // Bytes 1 to 127 map to themselves, and 0 maps to 0.
  for (int b = 1; b < 128; ++b) EXPECT_EQ(table[b], b);
  EXPECT_EQ(table[0x80], 0xC7);  // C cedilla
  EXPECT_EQ(table[0x81], 0xFC);  // u umlaut
  EXPECT_EQ(table[0x9C], 0xA3);  // pound sign
  EXPECT_EQ(table[0xE1], 0xDF);  // sharp s
  EXPECT_EQ(table[0xC4], '-');   // box drawing, horizontal
  EXPECT_EQ(table[0xB3], '|');   // box drawing, vertical
  EXPECT_EQ(table[0xFF], 0xA0);  // no-break space
}

}  // namespace
}  // namespace brenvik
