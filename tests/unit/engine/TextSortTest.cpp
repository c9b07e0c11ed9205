// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/Errors.h"
#include "engine/runtime/MLProcess.h"
#include "engine/runtime/Random.h"
#include "engine/sort/SortRun.h"
#include "engine/sort/TextSort.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ListDir;
using test::ReadFile;
using test::TFaultyFileSystem;
using test::TTempDirTest;
using test::WriteFile;
using Lines = std::vector<std::string>;

// Builds LF-terminated input text. Results are compared with Crlf because the sorter writes CR LF
// line ends.
std::string Lf(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Key options that extract the domain of an address. With addressField set, the address is found
// as a field inside a delimited row, as the keyer cases below show.
TLineKeyOptions DomainKeys(bool addressField = false) {
  TLineKeyOptions keys;
  keys.DomainKey = true;
  keys.AddressField = addressField;
  return keys;
}

// Each test gets a temporary work directory. The sorter keeps its work files in tmp, and a fixed
// random seed makes the runs repeatable until TearDown clears it.
class SortTest : public TTempDirTest {
 protected:
  std::filesystem::path W(std::string_view name) const { return WorkDir() / name; }

  void SetUp() override {
    TTempDirTest::SetUp();
    SetFixedRandomSeed(12345);
    // The sorter reports progress and sees stop requests through this process object, so the
    // process is begun before any sort runs.
    process_.BeginProcess(nullptr, nullptr, "Sort");
    sorter_.TempDir = W("tmp");
    sorter_.Process = &process_;
  }
  void TearDown() override {
    SetFixedRandomSeed(std::nullopt);
    TTempDirTest::TearDown();
  }

  // Sorts `content` written to in.txt in place and returns the result.
  std::string SortText(const std::string& content, const TSortOrder& order, const TLineKeyOptions& keys = {},
                       int dupHandling = 0, TSortMode mode = TSortMode::Normal, bool header = false) {
    WriteFile(W("in.txt"), content);
    sorter_.Compare = order;
    sorter_.DupHandling = dupHandling;
    // With an empty target the input file itself is rewritten, which is what ReadFile below relies
    // on. Every call also checks that tmp is left empty.
    EXPECT_TRUE(sorter_.SortFile(mode, W("in.txt"), {}, keys, header, true));
    EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>()) << "work files left behind";
    return ReadFile(W("in.txt"));
  }

  TMLProcess process_;
  TTextSort sorter_;
};

// ----------------------------------------------------------------------------- line source and keys

TEST_F(SortTest, LineSourceSplitsEveryLineEndAndKeepsEmptyLines) {
  // The length of 14 bytes keeps the embedded NUL. CR LF, LF, CR and the LF CR pair each end one
  // line, LF LF yields an empty line, the final line has no line end, and the NUL comes back as a
  // blank.
  WriteFile(W("f.txt"), std::string("a\r\nb\n\rc\rd\n\ne\0f", 14));
  // The third argument keeps the source file. The g.txt source below passes false, and its file is
  // gone once that source's scope ends.
  TTempFile file(W("f.txt"), {}, true);
  Lines lines;
  while (file.Next()) lines.emplace_back(file.Line().Text, file.Line().LineLength);
  EXPECT_EQ(lines, (Lines{"a", "b", "c", "d", "", "e f"}));
  EXPECT_TRUE(std::filesystem::exists(W("f.txt")));

  TLineKeyOptions keys;
  // The listed delimiters are turned into commas in the line text while CutAtDelimiter is off.
  keys.Delimiters = ";|";
  keys.CutAtDelimiter = false;
  WriteFile(W("g.txt"), "a;b|c\n");
  {
    // The scope ends this source before the existence check on its file.
    TTempFile translated(W("g.txt"), keys, false);
    ASSERT_TRUE(translated.Next());
    EXPECT_EQ(std::string(translated.Line().Text, translated.Line().LineLength), "a,b,c");
    EXPECT_FALSE(translated.Next());
  }
  EXPECT_FALSE(std::filesystem::exists(W("g.txt"))) << "a source without KeepFile deletes its file";
}

TEST_F(SortTest, LineSourceCrossesBlockBoundariesAndPairsLineEndsThere) {
  // Lines that straddle the first read, and a CR LF pair split by it: still one line end.
  Lines expected;
  std::string content;
  // Lines of 1000 to 1006 bytes, with CR LF ends, fill the first read up to about 3000 bytes short
  // of kReadSize.
  while (content.size() < TTempFile::kReadSize - 3000) {
    expected.push_back(
        std::string(1000 + expected.size() % 7, static_cast<char>('a' + expected.size() % 26)));
    content += expected.back() + "\r\n";
  }
  // The z line is sized to bring the content to kReadSize - 1 bytes. This puts its CR at the last
  // byte of the first read and its LF at the start of the next one.
  expected.push_back(std::string(TTempFile::kReadSize - 1 - content.size(), 'z'));
  content += expected.back() + "\r\n";  // the CR is the last byte of the first read
  for (const char* line : {"next", "", "last"}) expected.emplace_back(line);
  // The tail has no final line end, yet "last" must still come out as a line.
  content += "next\n\nlast";
  WriteFile(W("big.txt"), content);
  TTempFile file(W("big.txt"), {}, true);
  Lines got;
  while (file.Next()) got.emplace_back(file.Line().Text, file.Line().LineLength);
  EXPECT_EQ(got, expected);

  // A line too long for a line record is refused.
  WriteFile(W("long.txt"), "a\n" + std::string(TLineKeyer::kMaxLineLength + 1, 'x') + "\n");
  TTempFile tooLong(W("long.txt"), {}, true);
  EXPECT_TRUE(tooLong.Next());
  // The refusal is raised as an exception rather than reported by a false return.
  EXPECT_THROW(tooLong.Next(), EBrenvikError);
}

TEST(LineKeyerTest, ComputesKeyPositionsOnce) {
  struct TCase {
    TLineKeyOptions Keys;
    std::string Line;
    uint16_t KeyMark;
    uint16_t KeyStart;
  };
  TLineKeyOptions column3;
  column3.Column = 3;
  TLineKeyOptions cut;
  cut.CutAtDelimiter = true;
  cut.DomainKey = true;
  const std::vector<TCase> cases = {
      {DomainKeys(), "ab@x.com", 4, 0},
      {DomainKeys(), "no address", 0, 0},
      {DomainKeys(true), "John,Doe\tjd@x.com,12", 13, 9},
      {DomainKeys(true), "jd@x.com,12", 4, 0},
      {column3, "a,b,c,d", 5, 4},
      {column3, "a,b", 0, 0},
      {cut, "x,a@b.com", 0, 0},  // cut at the first delimiter before keys are computed
  };
  for (const auto& c : cases) {
    TLineKeyer keyer(c.Keys);
    // Apply may write its key after the line, so each buffer carries kKeyRoom spare bytes beyond
    // the text.
    std::string buffer = c.Line + std::string(TLineKeyer::kKeyRoom, '#');
    TLineRef line;
    keyer.Apply(buffer.data(), c.Line.size(), line);
    EXPECT_EQ(line.KeyMark, c.KeyMark) << c.Line;
    EXPECT_EQ(line.KeyStart, c.KeyStart) << c.Line;
  }
}

TEST(LineKeyerTest, DigestNumberAndPaddedKeys) {
  const auto key = [](int type, const std::string& text, int column = 0) {
    TLineKeyOptions options;
    options.KeyType = type;
    options.Column = column;
    TLineKeyer keyer(options);
    std::string buffer = text + std::string(TLineKeyer::kKeyRoom, '#');
    TLineRef line;
    keyer.Apply(buffer.data(), text.size(), line);
    if (line.KeyMark == 0) return std::string("<none>");
    const auto field = KeyField(line);
    return std::string(field.Start, field.Length) +
           (line.KeyStart > text.size() ? " (appended)" : " (in place)");
  };
  const std::string md5 = "5f933566e6a228758725650790720349";  // MD5 of "password"
  EXPECT_EQ(key(keyMD5, "password"), md5 + " (appended)");
  EXPECT_EQ(key(keyMD5, md5), md5 + " (in place)");
  // A leading "0x" is skipped, and the digest that follows is used in place.
  EXPECT_EQ(key(keyMD5, "0x" + md5), md5 + " (in place)");
  EXPECT_EQ(key(keyMD5, "5F9706BFAF87B74CDA08AE7B830DC6D0"), "3b73cca8b7d9d93a834631fb22769334 (appended)")
      << "an uppercase digest is hashed like any other text";
  // With Column 2, the field after the comma is the key, and a digest found there is used in
  // place.
  EXPECT_EQ(key(keyMD5, "x," + md5, 2), md5 + " (in place)");
  // A missing column yields no key at all. The number type below instead yields zero for text it
  // cannot read.
  EXPECT_EQ(key(keyMD5, "x", 2), "<none>");
  EXPECT_EQ(key(keySHA1, "password"), "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8 (appended)");
  EXPECT_EQ(key(keySHA256, "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad (appended)");
  EXPECT_EQ(key(keySHA512, "abc").substr(0, 16), "ddaf35a193617aba");
  EXPECT_EQ(key(keyNumber, "10.0.0.1"), "0a000001 (appended)");
  EXPECT_EQ(key(keyNumber, "255,rest"), "000000ff (appended)");
  EXPECT_EQ(key(keyNumber, "4294967295"), "ffffffff (appended)");
  // Too many parts, a part above 255, an empty part, a trailing dot, non-digits, empty text and
  // any value above 4294967295 all give zero rather than no key.
  for (const char* bad : {"1.2.3.4.5", "300.1.1.1", "1..2", "1.", "abc", "", "4294967296"})
    EXPECT_EQ(key(keyNumber, bad), "00000000 (appended)") << bad;
  // Padded keys are 20 characters long. Shorter text is left-padded with zeros, and longer text
  // keeps only its first 20 characters.
  EXPECT_EQ(key(keyPadded, "abc"), "00000000000000000abc (appended)");
  EXPECT_EQ(key(keyPadded, "123456789012345678901234"), "12345678901234567890 (appended)");
}

// ----------------------------------------------------------------------------- orderings

TEST_F(SortTest, OrderingsTable) {
  struct TCase {
    const char* Name;
    TSortOrder Order;
    TLineKeyOptions Keys;
    Lines Input;
    Lines Expected;
  };
  // For the column case, an empty second field sorts first, equal fields keep input order ("z,a,9"
  // before "v,a"), and a row without a second field comes last.
  TLineKeyOptions column2;
  column2.Column = 2;
  // Whole-line order compares bytes: the empty line first, uppercase before lowercase, the 0xE9
  // byte last, and descending order reverses this. Domain order sorts by domain first (x.co before
  // x.com) and puts a keyless line last. In the address-field order, keyless rows stay last in
  // input order. With the rows flag, equal addresses are ordered by the rest of the row.
  const std::vector<TCase> cases = {
      {"whole line",
       TSortOrder(TOrderKind::WholeLine),
       {},
       {"b", "", "ab", "a", "\xe9", "B"},
       {"", "B", "a", "ab", "b", "\xe9"}},
      {"whole line descending",
       TSortOrder(TOrderKind::WholeLine, false, true),
       {},
       {"b", "a", "ab"},
       {"b", "ab", "a"}},
      {"domain",
       TSortOrder(TOrderKind::Domain),
       DomainKeys(),
       {"plain", "abc@x.com", "a@b.com", "b@a.com", "ab@x.com", "z@x.co"},
       {"b@a.com", "a@b.com", "z@x.co", "ab@x.com", "abc@x.com", "plain"}},
      {"address field",
       TSortOrder(TOrderKind::AddressField),
       DomainKeys(true),
       {"1,b@x.com,z", "none,1", "2,a@x.com", "a@x.com2,3", "none,0"},
       {"2,a@x.com", "a@x.com2,3", "1,b@x.com,z", "none,1", "none,0"}},
      {"address field by domain",
       TSortOrder(TOrderKind::AddressFieldByDomain),
       DomainKeys(true),
       {"a@b.com,1", "b@a.com,2", "abc@b.com,3", "ab@b.com,4"},
       {"b@a.com,2", "a@b.com,1", "ab@b.com,4", "abc@b.com,3"}},
      {"column",
       TSortOrder(TOrderKind::Column),
       column2,
       {"x,b", "y", "z,a,9", "w,", "v,a"},
       {"w,", "z,a,9", "v,a", "x,b", "y"}},
      {"address field rows",
       TSortOrder(TOrderKind::AddressField, true),
       DomainKeys(true),
       {"a@x.com,zz", "a@x.com,bbb", "a@x.com,aaa", "b@x.com"},
       {"a@x.com,aaa", "a@x.com,bbb", "a@x.com,zz", "b@x.com"}},
  };
  // Input is written with LF ends, and each result is expected with CR LF ends.
  for (const auto& c : cases) EXPECT_EQ(SortText(Lf(c.Input), c.Order, c.Keys), Crlf(c.Expected)) << c.Name;
}

// Over random short lines built from the characters keys depend on, a smaller Prefix must imply
// Compare < 0. Compare must also give opposite signs when its arguments are swapped.
TEST(SortOrderTest, PrefixAgreesWithCompare) {
  std::mt19937 rng(5);
  const std::string alphabet = "@,\tab.xz";
  const std::vector<std::pair<TSortOrder, TLineKeyOptions>> orders = {
      {TSortOrder(TOrderKind::WholeLine), {}},
      {TSortOrder(TOrderKind::Domain), DomainKeys()},
      {TSortOrder(TOrderKind::AddressField, true), DomainKeys(true)},
      {TSortOrder(TOrderKind::AddressFieldByDomain, false, true), DomainKeys(true)},
  };
  for (const auto& [order, options] : orders) {
    TLineKeyer keyer(options);
    std::vector<std::string> buffers(400);
    std::vector<TLineRef> lines(buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i) {
      std::string text;
      for (size_t n = rng() % 12; n > 0; --n) text += alphabet[rng() % alphabet.size()];
      // The kKeyRoom NUL bytes give Apply room for any key it appends.
      buffers[i] = text + std::string(TLineKeyer::kKeyRoom, '\0');
      keyer.Apply(buffers[i].data(), text.size(), lines[i]);
    }
    for (const auto& a : lines)
      for (const auto& b : lines) {
        const int c = order.Compare(a, b);
        if (order.Prefix(a) < order.Prefix(b)) {
          ASSERT_LT(c, 0);
        }
        // Compare(a, b) < 0 must hold exactly when Compare(b, a) > 0.
        ASSERT_EQ(c<0, order.Compare(b, a)> 0);
      }
  }
}

// The in-memory sort against a plain stable sort by Compare(), on keys that share long starts
// (so the sort must go many 8-byte levels deep) and on both the one- and the two-thread path.
TEST(SortRunTest, MatchesStableSortOnLongSharedKeys) {
  // Lines start from shared prefixes, and about a quarter get a long common domain suffix, so many
  // keys agree over many bytes.
  std::mt19937 rng(17);
  const std::vector<std::string> starts = {
      "",   "common.prefix.of.many.lines.", "common.prefix.of.many.lines.x", "z@",
      "b,", "a@common.domain.example.com,"};
  const std::string alphabet = "ab@,.\tz";
  Lines texts;
  for (int i = 0; i < 20000; ++i) {
    std::string text = starts[rng() % starts.size()];
    for (size_t n = rng() % 14; n > 0; --n) text += alphabet[rng() % alphabet.size()];
    if (rng() % 4 == 0) text += "@common.domain.example.com";
    texts.push_back(text);
  }
  TLineKeyOptions column2;
  column2.Column = 2;
  TLineKeyOptions digest;
  digest.KeyType = keyPadded;
  const std::vector<std::pair<TSortOrder, TLineKeyOptions>> orders = {
      {TSortOrder(TOrderKind::WholeLine), {}},
      {TSortOrder(TOrderKind::WholeLine, false, true), {}},
      {TSortOrder(TOrderKind::Domain), DomainKeys()},
      {TSortOrder(TOrderKind::AddressField), DomainKeys(true)},
      {TSortOrder(TOrderKind::AddressField, true), DomainKeys(true)},
      {TSortOrder(TOrderKind::AddressFieldByDomain, false, true), DomainKeys(true)},
      {TSortOrder(TOrderKind::Column, true), column2},
      {TSortOrder(TOrderKind::KeyText, false, false, 20), digest},
  };
  for (const auto& [order, options] : orders) {
    TLineKeyer keyer(options);
    std::vector<std::string> buffers;
    std::vector<TLineRef> lines(texts.size());
    for (const auto& text : texts) buffers.push_back(text + std::string(TLineKeyer::kKeyRoom, '\0'));
    for (size_t i = 0; i < texts.size(); ++i) keyer.Apply(buffers[i].data(), texts[i].size(), lines[i]);
    // Indices stable-sorted by Compare give the reference order, because lines that compare equal
    // must keep their input order.
    std::vector<uint32_t> order_(texts.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t a, uint32_t b) { return order.Compare(lines[a], lines[b]) < 0; });
    Lines expected;
    for (const uint32_t i : order_) expected.push_back(texts[i]);
    for (const bool twoThreads : {false, true}) {
      // Each pass builds a fresh run from the same line records, once on one thread and once on
      // two.
      TSortRun run(1000000, 100000000);
      for (const auto& line : lines) run.Add(line);
      run.Sort(order, twoThreads);
      Lines got;
      for (size_t i = 0; i < texts.size(); ++i)
        got.emplace_back(run.SortedLine(i).Text, run.SortedLine(i).LineLength);
      ASSERT_EQ(got, expected) << static_cast<int>(order.Kind()) << " rows " << order.Rows()
                               << " two threads " << twoThreads;
      // EqualToPrevious must agree with Compare on every adjacent pair of the reference order.
      for (size_t i = 1; i < got.size(); ++i)
        ASSERT_EQ(run.EqualToPrevious(order, i), order.Compare(lines[order_[i - 1]], lines[order_[i]]) == 0);
    }
  }
}

// ----------------------------------------------------------------------------- SortFile

TEST_F(SortTest, EmptyInputLeavesTargetUntouchedWithoutBackup) {
  // An empty input produces no output. The existing target keeps its content, and no backup or
  // work file appears.
  WriteFile(W("out.txt"), "old\r\n");
  WriteFile(W("in.txt"), "");
  EXPECT_TRUE(sorter_.SortFile(TSortMode::Normal, W("in.txt"), W("out.txt"), {}, false, false));
  EXPECT_EQ(ReadFile(W("out.txt")), "old\r\n");
  EXPECT_EQ(ListDir(WorkDir()), (std::vector<std::string>{"in.txt", "out.txt", "tmp"}));
  EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>());
}

// 1000 sorted lines in runs of 37 make 28 runs: 27 full ones and one with a single line. Each run
// continues the previous one, so they all share one run file, no merge pass is needed and every
// line is written.
TEST_F(SortTest, SortedInputIsOneRunFileWithoutMergePhase) {
  Lines lines;
  for (int i = 0; i < 1000; ++i) lines.push_back("line" + std::to_string(100000 + i));
  sorter_.MaxLines = 37;
  EXPECT_EQ(SortText(Lf(lines), TSortOrder(TOrderKind::WholeLine)), Crlf(lines));
  EXPECT_EQ(sorter_.RunCount, 28u);
  EXPECT_EQ(sorter_.RunFileCount, 1u);
  EXPECT_EQ(sorter_.MergePassCount, 0u);
  EXPECT_EQ(sorter_.Written, 1000u);
}

TEST_F(SortTest, DuplicateOfPreviousRunsLastLineIsDropped) {
  sorter_.MaxLines = 2;
  // Runs: [a b] [b c] [c]: each run continues the previous file; the first line of a run equals
  // the last line of the previous one and is dropped.
  EXPECT_EQ(SortText(Lf({"b", "a", "c", "b", "c"}), TSortOrder(TOrderKind::WholeLine), {}, 1),
            Crlf({"a", "b", "c"}));
  // Duplicates counts both the dropped "b" and the dropped "c".
  EXPECT_EQ(sorter_.RunFileCount, 1u);
  EXPECT_EQ(sorter_.Duplicates, 2u);
  EXPECT_EQ(sorter_.Written, 3u);
}

// One line per run gives six run files for six lines, and they merge in two passes.
TEST_F(SortTest, SixRunFilesCarryTheSixthAndTotalThree) {
  std::vector<int64_t> phase2Totals;
  // Records the total announced at position 0 of each phase-2 progress message.
  process_.OnProgress = [&](TMLProcess& p) {
    if (p.Message.find("Sorting - Phase 2/2 ...") != std::string::npos && p.Position == 0)
      phase2Totals.push_back(p.Total);
  };
  sorter_.MaxLines = 1;
  EXPECT_EQ(SortText(Lf({"f", "e", "d", "c", "b", "a"}), TSortOrder(TOrderKind::WholeLine)),
            Crlf({"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(sorter_.RunFileCount, 6u);
  EXPECT_EQ(sorter_.MergePassCount, 2u);
  ASSERT_FALSE(phase2Totals.empty());
  // The reported phase-2 total and the final position both match MergeProgressTotal(6). The other
  // values pin the function for other file counts.
  EXPECT_EQ(phase2Totals.front(), 3);
  EXPECT_EQ(process_.Position, 3u);
  EXPECT_EQ(MergeProgressTotal(6), 3u);
  EXPECT_EQ(MergeProgressTotal(5), 1u);
  EXPECT_EQ(MergeProgressTotal(11), 2u + 2u);  // two groups, then [A, B, 11th]
  EXPECT_EQ(MergeProgressTotal(26), 5u + 2u + 4u);
}

// With duplicates dropped, repeated empty lines collapse into one that sorts first. In the
// address-field order keyless rows compare equal, so of "x,1", "y,2" and "z" only "x,1" survives,
// after the keyed row.
TEST_F(SortTest, EmptyLinesSortFirstAndKeylessRowsCompareEqual) {
  EXPECT_EQ(SortText("b\n\na\n\n", TSortOrder(TOrderKind::WholeLine), {}, 1), Crlf({"", "a", "b"}));
  EXPECT_EQ(SortText("x,1\ny,2\na@b.com,3\nz\n", TSortOrder(TOrderKind::AddressField), DomainKeys(true), 1),
            Crlf({"a@b.com,3", "x,1"}));
}

TEST_F(SortTest, ByteZeroIsWrittenAsBlank) {
  // The input is 7 bytes with two NULs, and each NUL is written back as a space.
  EXPECT_EQ(SortText(std::string("b\0c\na\0\n", 7), TSortOrder(TOrderKind::WholeLine)), Crlf({"a ", "b c"}));
}

TEST_F(SortTest, DigestKeyInPlaceEqualsHashedText) {
  TLineKeyOptions keys;
  keys.KeyType = keyMD5;
  const std::string md5 = "5f933566e6a228758725650790720349";
  // The hashed "password", the lowercase digest and its 0x form share one key, so only the first
  // of them, "password", survives. The uppercase digest is hashed to a key starting "3b", which
  // sorts before "5f".
  const std::string sorted = SortText(Lf({"password", md5, "5F9706BFAF87B74CDA08AE7B830DC6D0", "0x" + md5}),
                                      TSortOrder(TOrderKind::KeyText, false, false, 32), keys, 1);
  EXPECT_EQ(sorted, Crlf({"5F9706BFAF87B74CDA08AE7B830DC6D0", "password"}))
      << "the in-place digest and the \"0x\" form equal the digest of \"password\"; uppercase is hashed";
}

TEST_F(SortTest, HeaderStaysFirstAcrossRuns) {
  // "zz header" would otherwise sort last. The header flag keeps the first line on top while the
  // other lines are sorted across runs of two.
  sorter_.MaxLines = 2;
  EXPECT_EQ(SortText(Lf({"zz header", "d", "c", "b", "a", "e"}), TSortOrder(TOrderKind::WholeLine), {}, 0,
                     TSortMode::Normal, true),
            Crlf({"zz header", "a", "b", "c", "d", "e"}));
}

TEST_F(SortTest, HookedModeSortsTheReplacedLines) {
  // In Hooked mode the hook rewrites each line's text before keying, and the rewritten text is
  // what gets written.
  sorter_.KeyHook = [](const char*& text, size_t& length) {
    if (length > 0) {  // drop the first character
      ++text;
      --length;
    }
  };
  EXPECT_EQ(
      SortText(Lf({"xb", "ya", "zc@q"}), TSortOrder(TOrderKind::Domain), DomainKeys(), 0, TSortMode::Hooked),
      Crlf({"c@q", "a", "b"}));
}

// Rows "address,sequence": equal addresses must keep input order in every layout of runs.
TEST_F(SortTest, StableInInputOrderAcrossHalvesRunsAndPasses) {
  std::mt19937 rng(99);
  Lines input;
  // 140000 lines: one run is sorted and written on two threads (several write chunks).
  for (int i = 0; i < 140000; ++i)
    input.push_back("u" + std::to_string(rng() % 700) + "@d.com," + std::to_string(i));
  // The reference is a stable sort by the address before the comma, which keeps the sequence
  // numbers ascending within each address.
  const auto address = [](const std::string& row) { return row.substr(0, row.find(',')); };
  Lines expected = input;
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const std::string& a, const std::string& b) { return address(a) < address(b); });
  Lines firstOfEach;
  for (const auto& row : expected)
    if (firstOfEach.empty() || address(firstOfEach.back()) != address(row)) firstOfEach.push_back(row);

  for (const uint64_t maxLines : {uint64_t{200000}, uint64_t{997}, uint64_t{30011}}) {
    sorter_.MaxLines = maxLines;  // one run sorted on two threads, or 141 runs and three passes,
    // or five runs merged on two threads, each over one key range
    sorter_.SplitMergeBytes = maxLines == 30011 ? 1 : uint64_t{16} << 20;
    EXPECT_EQ(SortText(Lf(input), TSortOrder(TOrderKind::AddressField), DomainKeys(true)), Crlf(expected))
        << maxLines;
    EXPECT_EQ(SortText(Lf(input), TSortOrder(TOrderKind::AddressField), DomainKeys(true), 1),
              Crlf(firstOfEach))
        << "the first of several equal rows survives; MaxLines " << maxLines;
    if (maxLines == 997) {
      EXPECT_GE(sorter_.MergePassCount, 3u);
    }
  }
}

TEST_F(SortTest, TinyLimitsForceManyRunsAndPasses) {
  // Random lines of up to 8 letters from a to e give many duplicates and some empty lines.
  std::mt19937 rng(3);
  Lines input;
  for (int i = 0; i < 5000; ++i) {
    std::string line;
    for (size_t n = rng() % 9; n > 0; --n) line += static_cast<char>('a' + rng() % 5);
    input.push_back(line);
  }
  Lines sorted = input;
  std::sort(sorted.begin(), sorted.end());
  Lines unique = sorted;
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());

  sorter_.MaxMem = 64;  // a handful of lines per run
  EXPECT_EQ(SortText(Lf(input), TSortOrder(TOrderKind::WholeLine)), Crlf(sorted));
  EXPECT_GE(sorter_.RunFileCount, 200u);
  EXPECT_GE(sorter_.MergePassCount, 4u);
  // Dropping duplicates must give the unique lines, with Written and Duplicates together
  // accounting for every input line.
  EXPECT_EQ(SortText(Lf(input), TSortOrder(TOrderKind::WholeLine), {}, 1), Crlf(unique));
  EXPECT_EQ(sorter_.Written, unique.size());
  EXPECT_EQ(sorter_.Duplicates, input.size() - unique.size());

  Lines descending = unique;
  std::reverse(descending.begin(), descending.end());
  // Runs of 7 lines under a large memory limit make the line limit, not the memory limit, end the
  // runs, here for the descending order.
  sorter_.MaxMem = 4000000;
  sorter_.MaxLines = 7;
  EXPECT_EQ(SortText(Lf(input), TSortOrder(TOrderKind::WholeLine, false, true), {}, 1), Crlf(descending));
}

TEST_F(SortTest, RandomTiesKeepOrderOfKeysAndShuffleEqualOnes) {
  Lines input;
  // Three keys, k0, k1 and k2, with 100 rows each. Duplicate handling is 1, yet random ties must
  // still keep every row.
  for (int i = 0; i < 300; ++i) input.push_back("k" + std::to_string(i % 3) + "@x.com," + std::to_string(i));
  sorter_.MaxLines = 50;
  std::set<std::string> orders;
  for (uint64_t seed : {1, 2, 3}) {
    // Each seed is fixed and applied before its sort.
    SetFixedRandomSeed(seed);
    ReseedRandom();
    const std::string out =
        SortText(Lf(input), TSortOrder(TOrderKind::AddressField), DomainKeys(true), 1, TSortMode::RandomTies);
    Lines got;
    for (size_t p = 0, q; (q = out.find("\r\n", p)) != std::string::npos; p = q + 2)
      got.push_back(out.substr(p, q - p));
    ASSERT_EQ(got.size(), input.size()) << "random ties keep every line";
    // The first two characters name the key, so only the order of keys is checked, not the order
    // of rows within a key.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const std::string& a, const std::string& b) {
      return a.substr(0, 2) < b.substr(0, 2);
    }));
    Lines sortedGot = got, sortedInput = input;
    std::sort(sortedGot.begin(), sortedGot.end());
    std::sort(sortedInput.begin(), sortedInput.end());
    EXPECT_EQ(sortedGot, sortedInput);
    orders.insert(out);
  }
  // The three seeds must produce three distinct outputs.
  EXPECT_EQ(orders.size(), 3u) << "different seeds give different tie orders";
}

// ----------------------------------------------------------------------------- stops and failures

TEST_F(SortTest, StopDuringPhaseOneOrTwoLeavesTargetAndNoWorkFiles) {
  Lines input;
  // The mixed values make the input unsorted.
  for (int i = 0; i < 400; ++i) input.push_back(std::to_string((i * 7919) % 1000));
  for (const std::string phase : {"Phase 1/2", "Phase 2/2"}) {
    WriteFile(W("in.txt"), Lf(input));
    WriteFile(W("out.txt"), "previous\r\n");
    int calls = 0;
    // Clears the stop left by the previous phase's run.
    process_.Terminate(false);
    process_.OnProgress = [&](TMLProcess& p) {
      // The third progress call in the chosen phase requests a stop.
      if (p.Message.find(phase) != std::string::npos && ++calls == 3) p.Terminate(true);
    };
    sorter_.MaxLines = 10;
    sorter_.Compare = TSortOrder(TOrderKind::WholeLine);
    if (phase == "Phase 2/2") sorter_.MaxLines = 7;  // 58 run files: the stop comes between groups
    EXPECT_FALSE(sorter_.SortFile(TSortMode::Normal, W("in.txt"), W("out.txt"), {}, false, false)) << phase;
    // A stopped sort returns false and leaves the target, the input and both directories as they
    // were.
    EXPECT_EQ(ReadFile(W("out.txt")), "previous\r\n") << phase;
    EXPECT_EQ(ReadFile(W("in.txt")), Lf(input)) << phase;
    EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>()) << phase;
    EXPECT_EQ(ListDir(WorkDir()), (std::vector<std::string>{"in.txt", "out.txt", "tmp"})) << phase;
  }
}

TEST_F(SortTest, WriteFailureRaisesAndCleansUp) {
  Lines input;
  for (int i = 0; i < 100; ++i) input.push_back(std::to_string(100 - i));
  WriteFile(W("in.txt"), Lf(input));
  TFaultyFileSystem faulty;
  // The faulty file system fails the third write involving "Temp" with ENOSPC. The sort must throw
  // EOSError, keep the input intact and leave no work files.
  faulty.Fail(TFaultyFileSystem::TOp::Write, "Temp", 3, ENOSPC);
  TScopedFileSystem scope(faulty);
  sorter_.MaxLines = 10;
  sorter_.Compare = TSortOrder(TOrderKind::WholeLine);
  EXPECT_THROW(sorter_.SortFile(TSortMode::Normal, W("in.txt"), {}, {}, false, false), EOSError);
  EXPECT_EQ(ReadFile(W("in.txt")), Lf(input));
  EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>());
  EXPECT_EQ(ListDir(WorkDir()), (std::vector<std::string>{"in.txt", "tmp"}));

  // A run written on two threads in chunks: the second chunk's write fails.
  input.clear();
  // Since 7 and 200000 share no factor, 7i mod 200000 visits each value once, giving an unsorted
  // permutation.
  for (int i = 0; i < 200000; ++i) input.push_back(std::to_string(7 * i % 200000));
  WriteFile(W("in.txt"), Lf(input));
  faulty.Fail(TFaultyFileSystem::TOp::Write, "Temp", 2, ENOSPC);
  // A limit of a million lines keeps all 200000 in one run, which is written in chunks.
  sorter_.MaxLines = 1000000;
  EXPECT_THROW(sorter_.SortFile(TSortMode::Normal, W("in.txt"), {}, {}, false, false), EOSError);
  EXPECT_EQ(ReadFile(W("in.txt")), Lf(input));
  EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>());
}

// ----------------------------------------------------------------------------- merges

class MergeTest : public SortTest {};

TEST_F(MergeTest, MergeIntoMasterMasterWinsTiesAndNewLinesOnceAcrossPasses) {
  // Master and seven new files: two groups in the first pass, a second pass for the rest.
  WriteFile(W("master.txt"), Crlf({"a@x.com,master", "c@x.com,master"}));
  std::vector<TFileName> others;
  for (int i = 0; i < 7; ++i) {
    const TFileName name = W("new" + std::to_string(i) + ".txt");
    Lines lines = {"a@x.com,new" + std::to_string(i), "n" + std::to_string(i) + "@x.com,new",
                   "z@x.com,new" + std::to_string(i)};
    // Each new file is sorted before it is written, so it is a valid merge input.
    std::sort(lines.begin(), lines.end());
    WriteFile(name, Lf(lines));
    others.push_back(name);
  }
  sorter_.Compare = TSortOrder(TOrderKind::AddressField);
  sorter_.DupHandling = 1;
  EXPECT_TRUE(sorter_.MergeIntoMaster(W("master.txt"), others, W("newlines.txt"), DomainKeys(true), false));
  EXPECT_EQ(ReadFile(W("master.txt")),
            Crlf({"a@x.com,master", "c@x.com,master", "n0@x.com,new", "n1@x.com,new", "n2@x.com,new",
                  "n3@x.com,new", "n4@x.com,new", "n5@x.com,new", "n6@x.com,new", "z@x.com,new0"}));
  EXPECT_EQ(ReadFile(W("newlines.txt")),
            Crlf({"n0@x.com,new", "n1@x.com,new", "n2@x.com,new", "n3@x.com,new", "z@x.com,new0",
                  "n4@x.com,new", "n5@x.com,new", "n6@x.com,new"}))
      << "lines new to the master, each reported once (first pass, then the second)";
  EXPECT_EQ(ReadFile(W("master.bak")), Crlf({"a@x.com,master", "c@x.com,master"}));
  EXPECT_EQ(sorter_.Written, 10u);
  for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(name)) << "inputs stay";
  EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>());
}

// Accepts spam.com and any name ending in ".spam.com". The size check keeps the 9-character suffix
// test within the string.
class TEndingList : public IDomainCoverage {
 public:
  bool Covers(std::string_view domain) const override {
    return domain == "spam.com" || (domain.size() > 9 && domain.substr(domain.size() - 9) == ".spam.com");
  }
};

// Master rows whose address is in any suppression file, or whose domain the coverage object
// accepts, are removed. Keyless rows stay.
TEST_F(MergeTest, RemoveFromMasterSubtractsKeysAndCoveredDomains) {
  WriteFile(W("master.txt"), Lf({"a@x.com,1", "a@x.com,2", "b@spam.com,3", "c@mail.spam.com,4", "d@x.com,5",
                                 "e@x.com,6", "nokey"}));
  std::vector<TFileName> others;
  for (int i = 0; i < 6; ++i) {  // the suppression list is spread over six files: two passes
    others.push_back(W("s" + std::to_string(i) + ".txt"));
    // Only s2 and s5 hold lines. The empty files still count as merge inputs.
    WriteFile(others.back(), i == 5 ? "a@x.com,q\r\n" : (i == 2 ? "e@x.com\r\nzz@y.com\r\n" : ""));
  }
  TEndingList endings;
  sorter_.Compare = TSortOrder(TOrderKind::AddressField);
  EXPECT_TRUE(sorter_.RemoveFromMaster(W("master.txt"), {}, others, W("removed.txt"), &endings, true,
                                       DomainKeys(true), true));
  EXPECT_EQ(ReadFile(W("master.txt")), Crlf({"d@x.com,5", "nokey"}));
  EXPECT_EQ(ReadFile(W("removed.txt")),
            Crlf({"a@x.com", "a@x.com", "b@spam.com", "c@mail.spam.com", "e@x.com"}))
      << "removed master lines, address only, in order: the suppression files were merged first";
  EXPECT_EQ(sorter_.Removed, 5u);
  EXPECT_EQ(sorter_.Written, 2u);
  EXPECT_FALSE(std::filesystem::exists(W("master.$$$")));
  EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>());
}

TEST_F(MergeTest, MergeSortedFilesUniqueKeepsFirstInputOnTiesAndStopsMidGroup) {
  WriteFile(W("a.txt"), Crlf({"k1@x.com,a", "k2@x.com,a"}));
  WriteFile(W("b.txt"), Crlf({"k1@x.com,b", "k3@x.com,b"}));
  sorter_.Compare = TSortOrder(TOrderKind::AddressField);
  // On a tied key the row from the earlier input file is kept and the other is counted as a
  // duplicate. The input files are deleted afterwards.
  EXPECT_TRUE(sorter_.MergeSortedFiles({W("a.txt"), W("b.txt")}, W("out.txt"), DomainKeys(true), true, true));
  EXPECT_EQ(ReadFile(W("out.txt")), Crlf({"k1@x.com,a", "k2@x.com,a", "k3@x.com,b"}));
  EXPECT_EQ(sorter_.Duplicates, 1u);
  EXPECT_FALSE(std::filesystem::exists(W("a.txt"))) << "inputs are consumed";

  // A stop within a group: the check after 655360 bytes ends it; the target is unchanged.
  Lines big;
  // Two copies of 60000 lines make the merge reach its byte-based progress check more than once.
  for (int i = 0; i < 60000; ++i) big.push_back("line" + std::to_string(1000000 + i));
  WriteFile(W("a.txt"), Lf(big));
  WriteFile(W("b.txt"), Lf(big));
  WriteFile(W("out.txt"), "old\r\n");
  int calls = 0;
  process_.OnProgress = [&](TMLProcess& p) {
    // The second progress call for this merge requests the stop.
    if (p.Message.find("Merging Files a.txt, b.txt ...") != std::string::npos && ++calls == 2)
      p.Terminate(true);
  };
  sorter_.Compare = TSortOrder(TOrderKind::WholeLine);
  EXPECT_FALSE(sorter_.MergeSortedFiles({W("a.txt"), W("b.txt")}, W("out.txt"), {}, true, false));
  EXPECT_EQ(ReadFile(W("out.txt")), "old\r\n");
  EXPECT_EQ(ListDir(W("tmp")), std::vector<std::string>());
}

TEST_F(MergeTest, RandomMinAndInterleaveKeepEveryLine) {
  // MergeRandomMin keeps every line, equal ones included, in sorted order.
  WriteFile(W("a.txt"), Lf({"1", "2", "2", "3"}));
  WriteFile(W("b.txt"), Lf({"2", "4"}));
  sorter_.Compare = TSortOrder(TOrderKind::WholeLine);
  EXPECT_TRUE(sorter_.MergeRandomMin({W("a.txt"), W("b.txt")}, W("out.txt"), {}, true));
  EXPECT_EQ(ReadFile(W("out.txt")), Crlf({"1", "2", "2", "2", "3", "4"}));

  // Block length 3: lines leave each file in order, in blocks of three (fewer at a file's end).
  std::vector<TFileName> files;
  std::map<char, int> sizes = {{'a', 10}, {'b', 4}, {'c', 1}};
  for (const auto& [letter, count] : sizes) {
    Lines lines;
    for (int i = 0; i < count; ++i) lines.push_back(std::string(1, letter) + std::to_string(i));
    files.push_back(W(std::string(1, letter) + ".txt"));
    WriteFile(files.back(), Lf(lines));
  }
  EXPECT_TRUE(sorter_.InterleaveRandom(files, W("mixed.txt"), true, 3));
  const std::string mixed = ReadFile(W("mixed.txt"));
  // next holds the index expected next for each letter, which proves each file's lines leave in
  // order. segment counts the current stretch of one letter, which must be a multiple of 3 unless
  // that file ran out.
  std::map<char, int> next;
  char current = 0;
  int segment = 0;
  for (size_t p = 0, q; (q = mixed.find("\r\n", p)) != std::string::npos; p = q + 2) {
    const std::string line = mixed.substr(p, q - p);
    EXPECT_EQ(line, std::string(1, line[0]) + std::to_string(next[line[0]]++));
    if (line[0] != current) {
      if (current) {
        EXPECT_TRUE(segment % 3 == 0 || next[current] == sizes[current]) << mixed;
      }
      current = line[0];
      segment = 0;
    }
    ++segment;
  }
  EXPECT_EQ(next, sizes);
  // InterleaveRandom consumes its input files.
  for (const auto& file : files) EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MergeTest, InterleaveIsWeightedByRemainingLines) {
  // One line against nine: in a uniform shuffle the single line comes first one time in ten
  // (a uniform choice between the two files would put it first half of the time).
  int first = 0;
  const int trials = 200;
  for (int t = 0; t < trials; ++t) {
    WriteFile(W("one.txt"), "x\n");
    WriteFile(W("nine.txt"), Lf({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    ASSERT_TRUE(sorter_.InterleaveRandom({W("one.txt"), W("nine.txt")}, W("mixed.txt"), true, 1));
    if (ReadFile(W("mixed.txt")).rfind("x\r\n", 0) == 0) ++first;
  }
  // A weighted choice puts the single line first about 20 times in 200. The bounds of 8 and 40
  // reject a uniform choice between files, which would give about 100.
  EXPECT_GT(first, trials / 25);
  EXPECT_LT(first, trials / 5);
}

}  // namespace
}  // namespace brenvik
