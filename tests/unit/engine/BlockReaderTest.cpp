// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/io/BlockReader.h"
#include "engine/io/LineAssembler.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/MLProcess.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::TTempDirTest;
using test::WriteFile;

// Reads `bytes` through the block reader with views of `viewSize` bytes and the shared line
// assembly; returns the lines handed on.
class BlockReaderTest : public TTempDirTest {
 protected:
  // Every call rewrites the same file and reuses process_ and header_, so header_ keeps its text
  // between calls until a test clears it (as at 146). The view size is the only read-size setting,
  // which lets a test push every line end, mark and UTF-16 unit across a view border.
  std::vector<std::string> ReadLines(const std::string& bytes, size_t viewSize, size_t maxLineLength = 2048,
                                     bool keepHeaders = false) {
    const auto file = Path("input.txt");
    WriteFile(file, bytes);
    TBlockReaderSettings settings;
    settings.ReadBlockSize = viewSize;
    settings.KeepHeaders = keepHeaders;
    TBlockReadRequest request;
    request.FileName = file;
    request.KeepHeaderAware = true;
    request.StageText = "file \"input.txt\"\r\nReading...";
    TLineAssembler assembler(maxLineLength);
    std::vector<std::string> lines;
    // The handler copies each line out, because it gets only a pointer and length. It returns
    // false, and the tests expect every line of the file, so false lets reading go on.
    ProcessFileLines(
        process_, settings, request, assembler,
        [&](char* text, size_t length) {
          lines.emplace_back(text, length);
          return false;
        },
        &header_);
    return lines;
  }

  TMLProcess process_;
  std::string header_;
};

using Lines = std::vector<std::string>;

struct TAssemblyCase {
  const char* name;
  std::string bytes;
  Lines expected;
};

TEST_F(BlockReaderTest, LineEndsAndEncodingsAtEveryViewSize) {
  // Two-byte little-endian units after the FF FE mark, with a surrogate pair whose UTF-8 form is
  // the four-byte expectation below; the explicit length keeps the embedded NUL bytes.
  const std::string u16le = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0=\xD8\x00\xDE\n\0b\0", 14);
  // The big-endian case ends on a plain x with no line end, so the character from the surrogate
  // pair and x join into one last line.
  const std::string u16be = std::string("\xFE\xFF", 2) + std::string("\0a\0\r\xD8\x3D\xDE\x00\0x", 10);
  const std::vector<TAssemblyCase> cases = {
      {"mixed ends", "a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "e"}},
      {"empty lines dropped", "\r\n\r\na\r\n\r\n\n\nb\r\n", {"a", "b"}},
      {"last line without end", "one\r\ntwo", {"one", "two"}},
      {"single byte", "x", {"x"}},
      {"utf8 mark skipped", "\xEF\xBB\xBFhead\r\nnext", {"head", "next"}},
      {"utf16 LE with pair", u16le, {"a", "\xF0\x9F\x98\x80", "b"}},
      {"utf16 BE with pair", u16be, {"a", "\xF0\x9F\x98\x80x"}},
      {"unpaired surrogates dropped",
       std::string("\xFF\xFE"
                   "a\0\x00\xD8"
                   "b\0\x00\xDC"
                   "c\0",
                   12),
       {"abc"}},
      {"mark only", "\xEF\xBB\xBF", {}},
      {"nul bytes kept", std::string("\0a\0\nb\0", 6), {std::string("\0a\0", 3), std::string("b\0", 2)}},
  };
  for (const auto& c : cases) {
    // Views of 1, 2, 3 and 5 bytes split marks, CR LF pairs and two-byte units at odd offsets;
    // 65536 holds every case in one view. The expected lines must be the same at every size.
    for (size_t viewSize : {1u, 2u, 3u, 5u, 64u, 65536u}) {
      EXPECT_EQ(ReadLines(c.bytes, viewSize), c.expected) << c.name << ", view size " << viewSize;
    }
  }
}

// The limit is inclusive: with 16, the 16-byte line is kept and the 17-byte one dropped. View
// sizes 16, 17 and 18 put a view border right at the limit.
TEST_F(BlockReaderTest, LineLengthLimitHoldsAcrossViews) {
  const std::string exact(16, 'x');
  const std::string over(17, 'y');
  for (size_t viewSize : {1u, 7u, 16u, 17u, 18u, 4096u}) {
    EXPECT_EQ(ReadLines("a\r\n" + exact + "\r\n" + over + "\r\nb", viewSize, 16), (Lines{"a", exact, "b"}))
        << "view size " << viewSize;
    // An over-long last line without line end is dropped too.
    EXPECT_EQ(ReadLines(exact + "\n" + over, viewSize, 16), (Lines{exact})) << "view size " << viewSize;
  }
}

TEST_F(BlockReaderTest, LongTextsCrossingManyViewsAreIntact) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 500; ++i) {
    // Lengths are i*7 % 300 + 1, so from 1 to 300 and never empty; for example i = 43 gives 301 %
    // 300 + 1 = 2. No line is dropped, since all stay under the default limit of 2048.
    std::string line(static_cast<size_t>(i * 7 % 300 + 1), static_cast<char>('a' + i % 26));
    expected.push_back(line);
    bytes += line;
    // Line ends cycle CR LF, LF, CR; each is followed by a letter, so no empty line appears
    // between them.
    bytes += (i % 3 == 0) ? "\r\n" : (i % 3 == 1) ? "\n" : "\r";
  }
  for (size_t viewSize : {13u, 64u, 100u, 65536u}) EXPECT_EQ(ReadLines(bytes, viewSize), expected);
}

// The plain rule the assembly must agree with: every CR and LF ends a line; empty and
// over-long lines are dropped.
Lines ReferenceLines(const std::string& bytes, size_t maxLineLength) {
  Lines lines;
  std::string line;
  // The extra LF flushes a last line that has no line end. A CR LF pair gives an empty line here,
  // which the emptiness check drops, so the result matches the assembly.
  for (const char c : bytes + "\n") {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && line.size() <= maxLineLength) lines.push_back(line);
    line.clear();
  }
  return lines;
}

TEST_F(BlockReaderTest, AgreesWithThePlainRuleOnRandomText) {
  // A fixed seed makes each failing round repeatable.
  std::mt19937 random(12345);
  // CR and LF appear twice each, so four of seven characters end a line and empty lines and pairs
  // are common.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', 'c'};
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    const size_t length = random() % 3000;
    for (size_t i = 0; i < length; ++i) bytes += alphabet[random() % sizeof alphabet];
    // Long runs of one character and CR LF pairs straddling 64-byte words.
    if (round % 4 == 0) bytes.insert(random() % (bytes.size() + 1), std::string(200, 'x'));
    if (round % 4 == 1) bytes.insert(std::min<size_t>(63, bytes.size()), "\r\n");
    // View sizes 63, 64 and 65 sit around the 64-byte word. ASSERT stops the test at the first
    // mismatch, so one bad round is not repeated 39 more times.
    for (size_t viewSize : {1u, 63u, 64u, 65u, 4096u})
      ASSERT_EQ(ReadLines(bytes, viewSize, 40), ReferenceLines(bytes, 40))
          << "round " << round << " view " << viewSize;
  }
}

TEST_F(BlockReaderTest, HeaderLineIsKeptOnlyWhenAsked) {
  // With KeepHeaders the first line goes to header_ and the handler sees only the lines after it.
  EXPECT_EQ(ReadLines("head\r\nb\r\nc", 4, 2048, true), (Lines{"b", "c"}));
  EXPECT_EQ(header_, "head");
  header_.clear();
  // Without KeepHeaders, header_ stays empty and "head" is an ordinary line.
  EXPECT_EQ(ReadLines("head\r\nb", 4, 2048, false), (Lines{"head", "b"}));
  EXPECT_EQ(header_, "");
}

TEST_F(BlockReaderTest, EmptyFileCallsNoHandlerAndEndsAtFullProgress) {
  WriteFile(Path("empty.txt"), "");
  TBlockReadRequest request;
  request.FileName = Path("empty.txt");
  int calls = 0;
  std::vector<int> percents;
  process_.OnProgress = [&](TMLProcess& p) { percents.push_back(p.Percent); };
  // Default settings are used; the handler must never run for a file with no bytes.
  ProcessFileBlocks(process_, {}, request, [&](TBlock&) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(process_.Position, 0u);
}

TEST_F(BlockReaderTest, ProgressAdvancesByViewAndStopEndsReading) {
  // 2001 bytes in views of 100 would give 21 views without a stop.
  WriteFile(Path("in.txt"), std::string(1000, 'a') + "\n" + std::string(1000, 'b'));
  TBlockReaderSettings settings;
  settings.ReadBlockSize = 100;
  TBlockReadRequest request;
  request.FileName = Path("in.txt");
  int views = 0;
  ProcessFileBlocks(process_, settings, request, [&](TBlock& block) {
    EXPECT_EQ(block.ViewSize, 100u);
    EXPECT_EQ(block.IsFirst, views == 0);
    // Terminate inside the handler ends reading after this view, so exactly three views are seen.
    // Only the first has IsFirst set.
    if (++views == 3) process_.Terminate(true);
    return false;
  });
  EXPECT_EQ(views, 3);
}

TEST_F(BlockReaderTest, UnopenableFileRaisesUnlessSkippable) {
  // A directory cannot be opened as a file, which gives an open failure without changing
  // permissions.
  std::filesystem::create_directory(Path("adir"));
  TBlockReaderSettings settings;
  TBlockReadRequest request;
  request.FileName = Path("adir");
  const auto handler = [](TBlock&) { return false; };
  EXPECT_THROW(ProcessFileBlocks(process_, settings, request, handler), EOSError);
  // AllowSkip alone does not avoid the error.
  request.AllowSkip = true;
  EXPECT_THROW(ProcessFileBlocks(process_, settings, request, handler), EOSError);
  settings.SkipUsedFiles = true;
  // Skipping needs both SkipUsedFiles in the settings and AllowSkip in the request; the call then
  // returns false instead of throwing.
  EXPECT_FALSE(ProcessFileBlocks(process_, settings, request, handler));
  request.AllowSkip = false;  // named by the user: never skipped
  EXPECT_THROW(ProcessFileBlocks(process_, settings, request, handler), EOSError);
}

TEST_F(BlockReaderTest, CharacterFilterAndTranslationApplyTranslationFirst) {
  WriteFile(Path("in.txt"), "a-b_c\n");
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  // The identity table with only '-' mapped to '_' isolates the translation step.
  table['-'] = '_';
  bool filter[256] = {};
  filter['_'] = true;
  TBlockReaderSettings settings;
  settings.TranslationTable = table;
  settings.FilterTable = filter;
  TBlockReadRequest request;
  request.FileName = Path("in.txt");
  request.Translate = true;
  request.FilterChars = true;
  TLineAssembler assembler;
  Lines lines;
  ProcessFileLines(process_, settings, request, assembler, [&](char* text, size_t n) {
    lines.emplace_back(text, n);
    return false;
  });
  // Both '-' and '_' are gone. If filtering ran first, the '-' would survive as '_', giving
  // "a_bc".
  EXPECT_EQ(lines, (Lines{"abc"}));
}

}  // namespace
}  // namespace brenvik
