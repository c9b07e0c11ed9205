// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanRig.h"
#include "engine/MailListUtils.h"

namespace brenvik {
namespace {

using Lines = std::vector<std::string>;

// The engine's address operations over real files, as the Extract And Clean action runs them.
class EngineAddressTest : public test::TTempDirTest {
 protected:
  // Reads `input` with the given handler; returns the output lines and the rejected lines.
  std::pair<Lines, Lines> Run(TMailListUtils& engine, const std::string& input, bool clean,
                              bool translate = false) {
    test::WriteFile(Path("in.txt"), input);
    // Accepted addresses go to OutFile and rejected ones to OutFile2; both must be open before the
    // run starts.
    engine.OutFile->Open(Path("out.txt"));
    engine.OutFile2->Open(Path("rejected.txt"));
    // BeginAddressRun and EndAddressRun bracket the whole read, so per-run counters such as
    // DuplicatesCount cover exactly this input.
    engine.BeginAddressRun();
    TBlockReadRequest request;
    request.FileName = Path("in.txt");
    request.Translate = translate;
    request.FilterChars = true;
    request.KeepHeaderAware = true;
    request.StageText = "file \"in.txt\"\r\nExtracting...";
    // The callback is called for each block the reader produces, and `clean` picks between record
    // cleaning and address extraction.
    engine.ProcessFileBlocks(request, [&](TBlock& block) {
      return clean ? engine.CleanRecordsFromBlock(block) : engine.ExtractAddressesFromBlock(block);
    });
    // The output buffer is flushed before the run ends and the files close, otherwise the last
    // lines would be missing from out.txt.
    engine.FlushOutBuffer();
    engine.EndAddressRun();
    engine.OutFile->Close();
    engine.OutFile2->Close();
    // Output is read back from the files themselves, so the test checks what was really written to
    // disk.
    return {test::TScanRig::Lines(test::ReadFile(Path("out.txt"))),
            test::TScanRig::Lines(test::ReadFile(Path("rejected.txt")))};
  }
};

TEST_F(EngineAddressTest, ExtractFromAFileReadInSmallViews) {
  TMailListUtils engine;
  engine.ReadBlockSize = 64;  // views far smaller than the text: addresses straddle them
  engine.MaxLineLength = 128;
  engine.Recognition.AddressRules.NoDuplicateDomains = true;
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "Hello <user" + std::to_string(i) + "@d" + std::to_string(i % 20) + ".example.com>, ";
  // A short invalid candidate at the very end of the file shows that the last view is scanned too.
  text += "x@y";
  const auto [out, rejected] = Run(engine, text, false);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_EQ(out.front(), "user0@d0.example.com");
  EXPECT_EQ(engine.Recognition.DuplicatesCount, 10u);
  EXPECT_EQ(rejected.size(), 11u) << "10 duplicates and 'x@y'";
  EXPECT_EQ(rejected.back(), "x@y");
  // Position equal to the text size shows the reader consumed the whole file.
  EXPECT_EQ(engine.Process->Position, text.size());
}

TEST_F(EngineAddressTest, SkipCharactersAndOemTranslationInTheReader) {
  TMailListUtils engine;
  // CP437 0x81 becomes u-umlaut, which the skip pattern does not name: dropped before scanning.
  engine.SetSkipCharacters("a-zA-Z0-9@.\\- <>");
  EXPECT_TRUE(engine.SkipCharsActive);
  // The translation table maps byte 0x81 to 0xFC; the later Run passes translate = true so this
  // mapping is applied.
  EXPECT_EQ(engine.TranslationTable[0x81], 0xFC);
  // The '!' is also outside the skip pattern and disappears, which joins the domain back into
  // example.com.
  const auto [out, rejected] = Run(engine,
                                   "<ab\x81"
                                   "cd@exa!mple.com>",
                                   false, true);
  EXPECT_EQ(out, (Lines{"abcd@example.com"}));
  // An empty pattern turns skipping off.
  engine.SetSkipCharacters("");
  EXPECT_FALSE(engine.SkipCharsActive);
}

TEST_F(EngineAddressTest, CleanRecordsWithHeaderAndFilenameColumn) {
  TMailListUtils engine;
  engine.KeepHeaders = true;
  engine.Recognition.RecordOptions.MultiColumn = true;
  engine.Recognition.RecordOptions.FilenameColumn = true;
  engine.Recognition.RecordOptions.FilenameDelimiter = '\t';
  // Only the first column holds an address; "bad,line" has none and is rejected.
  const auto [out, rejected] = Run(engine, "email,name\r\nAB@example.com,Ann\r\nbad,line\r\n", true);
  // The header line is kept and gets the filename column, while the address is lower-cased and the
  // other field kept as written.
  EXPECT_EQ(out, (Lines{"email,name\tin.txt", "ab@example.com,Ann\tin.txt"}));
  EXPECT_EQ(rejected, (Lines{"bad,line"}));
  // HeaderLine keeps the header with its CRLF.
  EXPECT_EQ(engine.HeaderLine, "email,name\r\n");
}

TEST_F(EngineAddressTest, ReferenceListsReachTheEngineTables) {
  TMailListUtils engine;
  // Country domains come from the built-in list, as no user copy exists in the program folder.
  engine.Recognition.DomainTables.SetCountryDomains(
      LoadReferenceList(TReferenceList::CountryDomains, ProgramDir()));
  engine.Recognition.AddressRules.RejectInvalidTld = true;
  // Three addresses on one line: the .de one passes as a listed country, the .com one as generic,
  // and the .xyz one is rejected by the TLD rule.
  const auto [out, rejected] = Run(engine, "ab@example.de cd@example.xyz ef@example.com", false);
  EXPECT_EQ(out, (Lines{"ab@example.de", "ef@example.com"}));
  EXPECT_EQ(rejected, (Lines{"cd@example.xyz"}));
}

}  // namespace
}  // namespace brenvik
