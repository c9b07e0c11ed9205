// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/InFile.h"
#include "engine/runtime/Errors.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::TFaultyFileSystem;
using test::TTempDirTest;
using test::WriteFile;
using Lines = std::vector<std::string>;

constexpr size_t kBlock = TInFile::kBlockSize;

// ---- Reference model, written independently of the reader ----

// Splits a sequence of code units at CR and LF, a CR LF or LF CR pair being one line end;
// a final line without a line end counts when it has units.
template <class TUnit>
std::vector<std::basic_string<TUnit>> SplitUnits(const std::basic_string<TUnit>& text) {
  // A CR or LF ends a line; the other character right after it is eaten as its partner. For
  // example "a\r\rb" gives a, an empty line and b, while "a\r\nb" gives a and b.
  std::vector<std::basic_string<TUnit>> lines;
  std::basic_string<TUnit> line;
  for (size_t i = 0; i < text.size(); ++i) {
    const TUnit c = text[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
  }
  // A final line is added only when it has units, so "a\n" gives one line but "\n" gives one empty
  // line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// UTF-16 (well-formed) to UTF-8.
std::string ToUtf8(const std::u16string& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    // Combines a surrogate pair. For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, written below as the four bytes F0 9F 98 80.
    if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// File bytes of UTF-16 text with its byte-order mark.
std::string Utf16File(const std::u16string& units, bool bigEndian) {
  // The mark is FE FF for big-endian and FF FE for little-endian; each unit follows in the same
  // byte order.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : units) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Splits at the unit level before converting, so a line whose units all vanish in conversion still
// counts, as in the unpaired-surrogate case.
Lines Utf16Lines(const std::u16string& units) {
  Lines lines;
  for (const auto& line : SplitUnits(units)) lines.push_back(ToUtf8(line));
  return lines;
}

// ---- Reading helpers ----

Lines ReadForward(TInFile& reader) {
  Lines lines;
  // Rewind makes the first line current and reports whether there is one; each ReadLine then steps
  // on until it fails past the last line.
  for (bool ok = reader.Rewind(); ok; ok = reader.ReadLine()) lines.emplace_back(reader.Line());
  return lines;
}

// All lines from the last to the first, put back in file order.
Lines ReadBackward(TInFile& reader) {
  Lines lines;
  // SeekEnd leaves no current line, so the first PrevLine yields the last line.
  reader.SeekEnd();
  while (reader.PrevLine()) lines.emplace_back(reader.Line());
  return Lines(lines.rbegin(), lines.rend());
}

class InFileTest : public TTempDirTest {
 protected:
  // Writes `bytes` and checks that the reader yields `expected` forward, backward and by
  // count, and that it starts again with the first line after stepping back to the start.
  void ExpectLines(const std::string& bytes, const Lines& expected) {
    const auto name = Path("list.txt");
    WriteFile(name, bytes);
    TInFile reader;
    reader.OpenFile(name);
    // OpenFile already makes the first line current, so HasLine is true exactly when the file has
    // a line.
    EXPECT_EQ(reader.HasLine(), !expected.empty());
    EXPECT_EQ(ReadForward(reader), expected) << "forward";
    EXPECT_FALSE(reader.HasLine());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(ReadBackward(reader), expected) << "backward";
    EXPECT_FALSE(reader.HasLine());
    EXPECT_TRUE(reader.AtStart());
    // After stepping back to the start, a ReadLine yields the first line, not the second.
    if (!expected.empty()) {
      ASSERT_TRUE(reader.ReadLine());
      EXPECT_EQ(reader.Line(), expected.front());
    }
    // The count is checked last, after both walks, so it must not depend on where the cursor was
    // left.
    EXPECT_EQ(reader.CountLines(), static_cast<int64_t>(expected.size())) << "count";
  }
};

// ---- Line splitting and encodings ----

struct TSplitCase {
  const char* name;
  std::string bytes;
  Lines expected;
};

TEST_F(InFileTest, SplitsLinesInEveryEncoding) {
  // "\xFF" or a two-byte prefix of the UTF-8 mark alone is text, not a mark. In the
  // unpaired-surrogates case the final lone DBFF still makes a second line, empty in UTF-8.
  const std::vector<TSplitCase> cases = {
      {"empty file", "", {}},
      {"one byte", "x", {"x"}},
      {"one byte that starts a mark", "\xFF", {"\xFF"}},
      {"one line end", "\n", {""}},
      {"CR LF CR LF keeps the empty line", "a\r\n\r\nb", {"a", "", "b"}},
      {"all four line ends", "a\rb\nc\r\nd\n\re\n", {"a", "b", "c", "d", "e"}},
      {"LF LF", "a\n\nb\n", {"a", "", "b"}},
      {"CR CR", "a\r\rb", {"a", "", "b"}},
      {"LF CR LF", "a\n\r\nb", {"a", "", "b"}},
      {"CR LF CR", "a\r\n\rb", {"a", "", "b"}},
      {"unterminated last line", "a\r\nb", {"a", "b"}},
      {"NUL bytes are text", std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string(1, '\0')}},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "ab\r\ncd",
       {"ab", "cd"}},
      {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
      {"UTF-8 mark then line end", "\xEF\xBB\xBF\n", {""}},
      {"half a UTF-8 mark is text", "\xEF\xBB", {"\xEF\xBB"}},
      {"UTF-16 LE", Utf16File(u"a\r\nb", false), {"a", "b"}},
      {"UTF-16 BE surrogate pair", Utf16File(u"\U0001F600\r\nA", true), {"\xF0\x9F\x98\x80", "A"}},
      {"UTF-16 LE two- and three-byte forms",
       Utf16File(u"\u00E9\u20AC\n\u0080", false),
       {"\xC3\xA9\xE2\x82\xAC", "\xC2\x80"}},
      {"UTF-16 unpaired surrogates dropped",
       Utf16File(std::u16string{0xD800, u'A', 0xDC00, u'B', u'\n', 0xDBFF}, false),
       {"AB", ""}},
      {"UTF-16 mark only", Utf16File(u"", true), {}},
      {"UTF-16 trailing odd byte ignored", Utf16File(u"a\rb", false) + "x", {"a", "b"}},
      {"UTF-16 CR CR", Utf16File(u"a\r\rb\n\r", true), {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLines(c.bytes, c.expected);
  }
}

TEST_F(InFileTest, ReportsTheEncodingAndMark) {
  struct TCase {
    std::string bytes;
    TTextEncoding encoding;
    // mark is the expected MarkLength in bytes. A lone FE is ANSI, while FF FE with no text is
    // already UTF-16 LE.
    size_t mark;
  };
  const std::vector<TCase> cases = {
      {"ab", TTextEncoding::encAnsi, 0},
      {"\xEF\xBB\xBF"
       "a",
       TTextEncoding::encUtf8Bom, 3},
      {"\xFF\xFE", TTextEncoding::encUtf16LE, 2},
      {"\xFE\xFF\x00"
       "a",
       TTextEncoding::encUtf16BE, 2},
      {"\xFE", TTextEncoding::encAnsi, 0},
  };
  for (const auto& c : cases) {
    WriteFile(Path("e.txt"), c.bytes);
    TInFile reader;
    reader.OpenFile(Path("e.txt"));
    EXPECT_EQ(reader.Encoding(), c.encoding) << c.bytes;
    EXPECT_EQ(reader.MarkLength(), c.mark) << c.bytes;
    // FileSize counts the mark bytes too.
    EXPECT_EQ(reader.FileSize(), c.bytes.size());
  }
}

TEST_F(InFileTest, UTF8MarkStaysOutOfTheFirstLineAfterRewindAndReopen) {
  WriteFile(Path("m.txt"),
            "\xEF\xBB\xBF"
            "first\nsecond\n");
  TInFile reader;
  reader.OpenFile(Path("m.txt"));
  EXPECT_EQ(reader.Line(), "first");
  ASSERT_TRUE(reader.ReadLine());
  ASSERT_TRUE(reader.Rewind());
  EXPECT_EQ(reader.Line(), "first");
  // Offset 0 lies inside the 3-byte mark; with the flag true the line at that position becomes
  // current and is still "first".
  reader.Open(Path("m.txt"), 0, true);  // a position inside the mark starts at the text
  EXPECT_EQ(reader.Line(), "first");
  // With the flag false no line is current. PrevLine fails because nothing lies before the text,
  // and ReadLine yields the first line.
  reader.Open(Path("m.txt"), 1, false);
  EXPECT_FALSE(reader.HasLine());
  EXPECT_FALSE(reader.PrevLine());
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.Line(), "first");
}

TEST_F(InFileTest, LongLinesComeWhole) {
  const std::string big(70000, 'x');
  // 3 * kBlock + 5 bytes spans four blocks.
  const std::string huge(3 * kBlock + 5, 'y');
  ExpectLines(big + "\r\n" + "tail", {big, "tail"});
  ExpectLines("head\n" + huge, {"head", huge});
  // After the UTF-8 mark, the LF CR pair ends huge as one line end, and the final CR ends big.
  ExpectLines("\xEF\xBB\xBF" + huge + "\n\r" + big + "\r", {huge, big});

  // UTF-16: a long line with surrogate pairs, one of them split between the first two blocks
  // (the first block holds the bytes 2 .. 65537).
  std::u16string units(32767, u'a');
  units += u"\U0001F600";
  units += std::u16string(40000, u'\u00E9');
  units += u"\r\n\U0001F601";
  const std::string bytes = Utf16File(units, false);
  // The mark plus 32767 two-byte units take 2 + 65534 = 65536 bytes, so the pair starts at index
  // kBlock and its low-endian first byte is 0x3D.
  ASSERT_EQ(static_cast<unsigned char>(bytes[kBlock]), 0x3D);  // high surrogate D83D ends block 1
  ExpectLines(bytes, Utf16Lines(units));
  ExpectLines(Utf16File(units, true), Utf16Lines(units));
}

// A line end at every place around the block borders, in both reading directions: the forward
// blocks start at the end of the mark, the backward ones end at the current line.
TEST_F(InFileTest, LineEndsAcrossBlockBorders) {
  const std::vector<std::string> ends = {"\r\n", "\n\r", "\r", "\n", "\r\n\r\n", "\n\n"};
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    for (size_t border : {kBlock, 2 * kBlock}) {
      // With CR LF and at = kBlock - 1, the first end straddles the border and the second ends at
      // at + 2 + kBlock - 1 = 2 * kBlock, so both borders are hit.
      for (size_t at = border - 3; at <= border + 2; ++at) {
        for (const auto& end : ends) {
          const std::string text = std::string(at, 'a') + end + std::string(kBlock - 1, 'b') + end + "c";
          SCOPED_TRACE(testing::Message() << "mark " << mark.size() << " line end at " << at << " ("
                                          << (end == "\r\n"   ? "CR LF"
                                              : end == "\n\r" ? "LF CR"
                                                              : "other")
                                          << ")");
          // The reference splits the text without the mark, because the mark never appears in a
          // line.
          ExpectLines(mark + text, SplitUnits(text));
        }
      }
    }
    // Runs of alternating CR and LF pair up from their start, also when they cross one of
    // the 64-byte steps the counter takes.
    for (size_t at = 58; at < 72; ++at) {
      // Each run pairs up greedily from its start. For example "\r\n\r\n\r" ends the a line and
      // then gives two empty lines before b.
      for (const std::string run : {"\r\n\r\n\r", "\n\r\n\r\n\r\n", "\r\n\r\n\n\r"}) {
        const std::string text = std::string(at, 'a') + run + "b";
        SCOPED_TRACE(testing::Message() << "mark " << mark.size() << " run at " << at);
        ExpectLines(mark + text, SplitUnits(text));
      }
    }
    // A block that ends in text after a line end, the next one starting with its partner.
    for (size_t gap = 1; gap <= 3; ++gap) {
      // CR sits at kBlock - gap - 1, the x's fill the block and LF starts the next block. The LF
      // is not CR's partner because text lies between them.
      const std::string text = std::string(kBlock - gap - 1, 'a') + "\r" + std::string(gap, 'x') + "\nz";
      SCOPED_TRACE(testing::Message() << "mark " << mark.size() << " text before the border " << gap);
      ExpectLines(mark + text, {std::string(kBlock - gap - 1, 'a'), std::string(gap, 'x'), "z"});
    }
  }
}

// Random files over several blocks, stepped through with every operation in random order and
// compared with the reference after each step: the way the viewer pages and searches.
class InFileWalkTest : public InFileTest {
 protected:
  // The reader's cursor as line indices: the current line is `start` (none when start == next),
  // ReadLine yields line `next`.
  struct TModel {
    size_t start = 0;
    size_t next = 0;
  };

  void Walk(const std::string& bytes, const Lines& lines, unsigned seed) {
    const auto name = Path("walk.txt");
    WriteFile(name, bytes);
    TInFile reader;
    reader.OpenFile(name);
    // The full forward, backward and count checks run first, so a walk failure points at cursor
    // moves rather than plain splitting.
    ASSERT_EQ(ReadForward(reader), lines);
    ASSERT_EQ(ReadBackward(reader), lines);
    ASSERT_EQ(reader.CountLines(), static_cast<int64_t>(lines.size()));

    const size_t n = lines.size();
    TModel model;  // after ReadBackward: at the start, no line
    std::mt19937 random(seed);
    // One copy reader is reused for every copy step; Assign must fully replace its earlier state.
    TInFile copy;
    for (int step = 0; step < 4000; ++step) {
      // ReadLine 45 %, PrevLine 47 %, and 2 % each for Rewind, SeekEnd, counting and copying.
      const unsigned op = random() % 100;
      bool expectLine = false;
      if (op < 45) {
        reader.ReadLine();
        if (model.next < n) {
          // The line that was next becomes current, and the one after it becomes next.
          model.start = model.next++;
          expectLine = true;
        } else {
          // Past the end, no line is current and both indices sit at n.
          model.start = model.next = n;
        }
      } else if (op < 92) {
        reader.PrevLine();
        if (model.start > 0) {
          // The current line becomes next and the one before it becomes current.
          model.next = model.start--;
          expectLine = true;
        } else {
          // Before the first line, no line is current.
          model.start = model.next = 0;
        }
      } else if (op < 94) {
        reader.Rewind();
        model.start = 0;
        model.next = n ? 1 : 0;
        expectLine = n > 0;
      } else if (op < 96) {
        reader.SeekEnd();
        model.start = model.next = n;
      } else if (op < 98) {
        // Counting changes neither the line nor where reading continues.
        const std::string before(reader.Line());
        const bool had = reader.HasLine();
        ASSERT_EQ(reader.CountLines(), static_cast<int64_t>(n));
        ASSERT_EQ(reader.HasLine(), had);
        ASSERT_EQ(reader.Line(), before);
        expectLine = had;
      } else {
        // A second reader takes over the state and goes on alone.
        copy.Assign(reader);
        ASSERT_EQ(copy.HasLine(), reader.HasLine());
        ASSERT_EQ(copy.Line(), reader.Line());
        if (model.next < n) {
          ASSERT_TRUE(copy.ReadLine());
          ASSERT_EQ(copy.Line(), lines[model.next]);
        }
        if (model.start > 0) {
          // The first copy may have moved forward, so it is reset from the reader before it steps
          // back.
          copy.Assign(reader);
          ASSERT_TRUE(copy.PrevLine());
          ASSERT_EQ(copy.Line(), lines[model.start - 1]);
        }
        expectLine = reader.HasLine();
      }
      ASSERT_EQ(reader.HasLine(), expectLine) << "step " << step << " op " << op;
      if (expectLine) {
        ASSERT_EQ(reader.Line(), lines[model.start]) << "step " << step << " op " << op;
      }
      // AtEnd means no line is left to read; AtStart means nothing precedes the cursor, which
      // holds right after Rewind too.
      ASSERT_EQ(reader.AtEnd(), model.next == n) << "step " << step;
      ASSERT_EQ(reader.AtStart(), model.start == 0) << "step " << step;
    }
  }
};

// Line lengths that put line ends at all kinds of places relative to the blocks: many short
// and empty lines, some near or above a block.
size_t RandomLength(std::mt19937& random) {
  // 10 % empty lines, 10 % lines of half a block to one and a half blocks, 10 % either longer than
  // a block (one third) or under 4000 bytes, and 70 % under 60 bytes.
  switch (random() % 10) {
    case 0:
      return 0;
    case 1:
      return kBlock / 2 + random() % kBlock;
    case 2:
      return random() % 3 == 0 ? kBlock + 1 + random() % (kBlock / 2) : random() % 4000;
    default:
      return random() % 60;
  }
}

TEST_F(InFileWalkTest, EightBitFile) {
  std::mt19937 random(7);
  const char* const ends[] = {"\r", "\n", "\r\n", "\n\r"};
  std::string text;
  for (int i = 0; i < 80; ++i) {
    const size_t length = RandomLength(random);
    for (size_t k = 0; k < length; ++k) text += static_cast<char>('a' + (k + i) % 26);
    text += ends[random() % 4];
  }
  text += "last";
  Walk(text, SplitUnits(text), 1);
  // The second walk drops "last", so the file ends in a line end, and puts a UTF-8 mark in front.
  Walk("\xEF\xBB\xBF" + text.substr(0, text.size() - 4), SplitUnits(text.substr(0, text.size() - 4)), 2);
}

TEST_F(InFileWalkTest, Utf16Files) {
  std::mt19937 random(11);
  const char16_t* const ends[] = {u"\r", u"\n", u"\r\n", u"\n\r"};
  std::u16string units;
  for (int i = 0; i < 60; ++i) {
    // Halved because each unit takes two bytes, which keeps line sizes in bytes comparable to the
    // 8-bit test.
    const size_t length = RandomLength(random) / 2;
    for (size_t k = 0; k < length; ++k) {
      if (random() % 7 == 0)
        units += u"\U0001F680";  // a surrogate pair
      else
        units += static_cast<char16_t>(random() % 3 == 0 ? 0x400 + k % 200 : 'a' + k % 26);
    }
    units += ends[random() % 4];
  }
  const Lines lines = Utf16Lines(units);
  Walk(Utf16File(units, false), lines, 3);
  Walk(Utf16File(units, true), lines, 4);
}

// ---- Counting ----

TEST_F(InFileTest, CountLinesReportsPercentAndKeepsTheReadingCounters) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line" + std::to_string(i) + "\r\n";
  text += "unterminated";
  WriteFile(Path("c.txt"), "\xEF\xBB\xBF" + text);
  TInFile reader;
  reader.OpenFile(Path("c.txt"));
  ASSERT_TRUE(reader.ReadLine());
  const uint64_t bytesRead = reader.BytesRead();
  const int percent = reader.Percent();
  std::vector<int> seen;
  reader.SetOnPercent([&](TInFile& r, bool&) { seen.push_back(r.Percent()); });

  // 40000 terminated lines plus the unterminated last one.
  EXPECT_EQ(reader.CountLines(), 40001);
  EXPECT_EQ(reader.LineCount(), 40001);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100) << "the whole file, mark included, is 100 %";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
  // Blocks cover the bytes after the 3-byte mark, so there is one callback per started block of
  // FileSize - 3 bytes, rounded up.
  EXPECT_EQ(seen.size(), (reader.FileSize() - 3 + kBlock - 1) / kBlock) << "one call per block";
  // Counting restores the reader's counters and current line; "line1" is current after one
  // ReadLine from "line0".
  EXPECT_EQ(reader.BytesRead(), bytesRead);
  EXPECT_EQ(reader.Percent(), percent);
  EXPECT_EQ(reader.Line(), "line1");
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.Line(), "line2");
}

TEST_F(InFileTest, StoppedCountLeavesMinusOneAndTheCurrentLine) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "address" + std::to_string(i) + "@example.com\n";
  WriteFile(Path("s.txt"), text);
  TInFile reader;
  reader.OpenFile(Path("s.txt"));
  ASSERT_TRUE(reader.ReadLine());
  ASSERT_TRUE(reader.ReadLine());
  const uint64_t position = reader.Position();
  int calls = 0;
  int lastPercent = 0;
  reader.SetOnPercent([&](TInFile& r, bool& stop) {
    ++calls;
    lastPercent = r.Percent();
    // Setting stop ends the count at the first report of 30 % or more.
    stop = r.Percent() >= 30;
  });

  // A stopped count returns -1 and leaves LineCount unknown.
  EXPECT_EQ(reader.CountLines(), -1);
  EXPECT_EQ(reader.LineCount(), -1);
  EXPECT_TRUE(reader.Stopped());
  EXPECT_GE(calls, 2);
  EXPECT_GE(lastPercent, 30);
  EXPECT_LT(lastPercent, 100) << "the count ended early";
  EXPECT_TRUE(reader.HasLine());
  EXPECT_EQ(reader.Line(), "address2@example.com");
  // The reader is back on the third line, "address2", at the same position, so reading continues
  // with "address3".
  EXPECT_EQ(reader.Position(), position);
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.Line(), "address3@example.com");

  // Without a handler that stops it, the next count runs to the end.
  reader.SetOnPercent(nullptr);
  EXPECT_EQ(reader.CountLines(), 50000);
  EXPECT_FALSE(reader.Stopped());
}

TEST_F(InFileTest, EmptyFileCountsZeroWithoutProgress) {
  WriteFile(Path("e.txt"), "");
  TInFile reader;
  reader.OpenFile(Path("e.txt"));
  // -1 before any count means the total is not yet known.
  EXPECT_EQ(reader.LineCount(), -1);
  int calls = 0;
  reader.SetOnPercent([&](TInFile&, bool&) { ++calls; });
  EXPECT_EQ(reader.CountLines(), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(reader.HasLine());
  EXPECT_FALSE(reader.PrevLine());
}

// ---- Positions, copies and the line buffer ----

TEST_F(InFileTest, OpensAtAPositionAndCopiesAnotherReader) {
  WriteFile(Path("p.txt"), "one\r\ntwo\r\nthree\r\nfour");
  TInFile reader;
  // "one\r\n" takes bytes 0 to 4 and "two\r\n" 5 to 9, so 10 starts "three"; Position 17 is just
  // past its CR LF.
  reader.Open(Path("p.txt"), 10, true);
  EXPECT_EQ(reader.Line(), "three");
  EXPECT_EQ(reader.LineStart(), 10u);
  EXPECT_EQ(reader.Position(), 17u);

  ASSERT_EQ(reader.CountLines(), 4);
  TInFile copy;
  // Assign copies the file name, the known count and the current line, but the two readers then
  // move independently.
  copy.Assign(reader);
  EXPECT_EQ(copy.FileName(), reader.FileName());
  EXPECT_EQ(copy.LineCount(), 4);
  EXPECT_EQ(copy.Line(), "three");
  ASSERT_TRUE(copy.ReadLine());
  EXPECT_EQ(copy.Line(), "four");
  EXPECT_EQ(reader.Line(), "three") << "the copy moves alone";
  ASSERT_TRUE(reader.PrevLine());
  EXPECT_EQ(reader.Line(), "two");

  // Offset 5 starts "two"; with the flag false that line is not current, so PrevLine yields "one".
  reader.Open(Path("p.txt"), 5, false);
  EXPECT_FALSE(reader.HasLine());
  ASSERT_TRUE(reader.PrevLine());
  EXPECT_EQ(reader.Line(), "one");

  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.FileName().empty());
  EXPECT_FALSE(reader.ReadLine());
}

TEST_F(InFileTest, TruncateShortensTheLineOnly) {
  WriteFile(Path("t.txt"), "abcdef\nxyz\n");
  TInFile reader;
  reader.OpenFile(Path("t.txt"));
  // LineBuffer is writable in place; Truncate only shortens, so 10 on a 3-byte line changes
  // nothing.
  reader.LineBuffer()[0] = 'A';
  reader.Truncate(3);
  EXPECT_EQ(reader.LineText(), "Abc");
  reader.Truncate(10);
  EXPECT_EQ(reader.LineText(), "Abc");
  // The next ReadLine replaces the edited buffer with the file's bytes.
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.LineText(), "xyz");
}

TEST_F(InFileTest, SharedReaderHandsEveryLineToOneThread) {
  std::string text;
  std::multiset<std::string> expected;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = "domain" + std::to_string(i) + ".example";
    text += line + (i % 2 ? "\n" : "\r\n");
    expected.insert(line);
  }
  WriteFile(Path("shared.txt"), text);
  // The true argument is used together with the ReadLine(std::string&) overload, which each of the
  // four threads calls in a loop.
  TInFile reader(true);
  reader.Open(Path("shared.txt"), 0, false);
  std::vector<std::vector<std::string>> taken(4);
  std::vector<std::thread> threads;
  for (auto& mine : taken)
    threads.emplace_back([&reader, &mine] {
      std::string line;
      while (reader.ReadLine(line)) mine.push_back(line);
    });
  for (auto& thread : threads) thread.join();
  std::multiset<std::string> all;
  for (const auto& mine : taken) all.insert(mine.begin(), mine.end());
  // Equal multisets show every line was handed out exactly once, with none lost or duplicated
  // across threads, over mixed LF and CR LF ends.
  EXPECT_EQ(all, expected);
}

// ---- Errors ----

TEST_F(InFileTest, OpenErrorsAreOperatingSystemErrors) {
  TInFile reader;
  try {
    reader.OpenFile(Path("missing.txt"));
    FAIL() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(error.Code(), ENOENT);
    // The message carries the error code as well as the exception's Code().
    EXPECT_NE(std::string(error.what()).find("System Error.  Code: 2."), std::string::npos);
  }
  EXPECT_FALSE(reader.IsOpen());
  std::filesystem::create_directory(Path("dir"));
  EXPECT_THROW(reader.OpenFile(Path("dir")), EOSError);

  TFaultyFileSystem faulty;
  TScopedFileSystem scope(faulty);
  // The failure is registered before the file is written, and OpenFile must then report EACCES
  // even though the file exists.
  faulty.Fail(TFaultyFileSystem::TOp::Open, "denied.txt", 1, EACCES);
  WriteFile(Path("denied.txt"), "a\n");
  try {
    reader.OpenFile(Path("denied.txt"));
    FAIL() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(error.Code(), EACCES);
  }
}

TEST_F(InFileTest, ReadErrorsAreOperatingSystemErrors) {
  // A single line of three blocks plus a LF needs several block reads, so a failure in the middle
  // of a line is reachable.
  WriteFile(Path("r.txt"), std::string(3 * kBlock, 'a') + "\n");
  TFaultyFileSystem faulty;
  TScopedFileSystem scope(faulty);
  TInFile reader;
  reader.Open(Path("r.txt"), 0, false);
  faulty.Fail(TFaultyFileSystem::TOp::Read, "r.txt", 2, EIO);  // the second block of the line
  try {
    reader.ReadLine();
    FAIL() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(error.Code(), EIO);
  }
  reader.SeekEnd();
  faulty.Fail(TFaultyFileSystem::TOp::Read, "r.txt", 0, EIO);
  // After the failed forward read, backward reading and counting raise the same error type.
  EXPECT_THROW(reader.PrevLine(), EOSError);
  EXPECT_THROW(reader.CountLines(), EOSError);
}

TEST_F(InFileTest, FileShortenedWhileOpenEndsWhereItsBytesEnd) {
  const std::string text = std::string(2 * kBlock, 'a') + "\nbb\ncc\n";
  WriteFile(Path("shrink.txt"), text);
  TInFile forward;
  TInFile backward;
  forward.Open(Path("shrink.txt"), 0, false);
  backward.Open(Path("shrink.txt"), 0, false);
  // Both readers were opened at the full size, then the file is cut to kBlock + 10 bytes of 'a'
  // with no line end.
  std::filesystem::resize_file(Path("shrink.txt"), kBlock + 10);

  ASSERT_TRUE(forward.ReadLine());
  // The one remaining line is all the bytes that are left; the line ends after it are gone.
  EXPECT_EQ(forward.LineLength(), kBlock + 10);
  EXPECT_FALSE(forward.ReadLine()) << "nothing after the bytes that are left";

  backward.SeekEnd();
  ASSERT_TRUE(backward.PrevLine());
  EXPECT_EQ(backward.LineLength(), kBlock + 10);
  EXPECT_FALSE(backward.PrevLine());
}

}  // namespace
}  // namespace brenvik
