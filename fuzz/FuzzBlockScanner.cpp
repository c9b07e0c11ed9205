// SPDX-License-Identifier: GPL-3.0-or-later
// The three address scanners on arbitrary bytes. Checks that the block extractor accounts for
// every '@' exactly once and that its results do not depend on where the blocks are cut.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cleaning/BlockAddressExtractor.h"
#include "cleaning/EmailScanStream.h"
#include "cleaning/EmailStringScanner.h"
#include "cleaning/OemToAnsi.h"
#include "cleaning/SkipCharacters.h"

using namespace brenvik;

namespace {

// Each scan gets its own TRun, so runs share no seen-domain set, duplicate count or output. The
// members depend on each other in declaration order: Checker is built from Rules and Countries,
// and Emitter from Checker, Output, Seen and Duplicates.
struct TRun {
  TAddressRules Rules;
  TCountryDomainList Countries;
  TAddressChecker Checker{Rules, Countries};
  fuzz::TCollectingOutput Output;
  TSeenDomainSet Seen{4096};
  uint64_t Duplicates = 0;
  TAddressEmitter Emitter{Checker, Output, &Seen, Duplicates};

  // The country list and the character classes are set up before any scan uses this run.
  explicit TRun(const TAddressRules& rules) : Rules(rules) {
    Countries.Set({".de", ".uk"});
    Checker.BuildAddressCharClasses();
  }
};

// Feeds the text in pieces of step bytes, marking only the final piece as last. Example: 10 bytes
// with step 4 give calls of 4, 4 and 2. Step 0 means one block with the whole text, and empty text
// still makes one zero-length call marked last.
void Extract(TRun& run, const std::string& text, size_t maxLineLength, size_t step) {
  TBlockAddressExtractor extractor(run.Emitter, maxLineLength);
  if (step == 0) step = text.size() + 1;
  size_t at = 0;
  do {
    const size_t n = std::min(step, text.size() - at);
    extractor.ExtractAddressesFromBlock(text.data() + at, n, at + n >= text.size());
    at += n;
    // After every block, the carried-over text must stay within twice the line length limit.
    if (extractor.CarryLength() > 2 * maxLineLength) fuzz::Fail();
  } while (at < text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput in{data, size};
  // The first input byte selects the rules. Bits 5 and 7 also pick the skip table and the OEM
  // table for the scan stream below.
  const uint8_t flags = in.Take();
  TAddressRules rules;
  rules.AllowAolSpaces = flags & 1;
  rules.NoDuplicateDomains = flags & 2;
  rules.RejectInvalidTld = flags & 4;
  rules.RejectNumbersOnly = flags & 8;
  rules.RejectDomainDots = (flags >> 4) & 3;
  // Bit 6 chooses between a length limit of 0 and 45.
  rules.MaxAddressLength = (flags & 64) ? 0 : 45;
  // The line limit ranges from 2 to 81 and the cut step from 0 to 63, where 0 means no cut.
  const size_t maxLineLength = 2 + in.Take() % 80;
  const size_t step = in.Take() % 64;
  const std::string text(reinterpret_cast<const char*>(in.Data), in.Size);

  TRun whole(rules);
  Extract(whole, text, maxLineLength, 0);
  const size_t ats = static_cast<size_t>(std::count(text.begin(), text.end(), '@'));
  // In one uncut pass, every '@' in the text must end up as exactly one emitted line or exactly
  // one rejection.
  if (whole.Output.LineCount + whole.Output.RejectedCount != ats) fuzz::Fail();

  TRun split(rules);
  Extract(split, text, maxLineLength, step);
  // Cutting the same text at step boundaries must give identical accepted lines and rejections.
  if (split.Output.Lines != whole.Output.Lines || split.Output.Rejected != whole.Output.Rejected)
    fuzz::Fail();

  TRun strings(rules);
  // The string scanner's output is not compared; this run only has to finish.
  TEmailStringScanner scanner(strings.Emitter);
  scanner.ScanString(text);

  // The scan stream sees the text repeated past three windows, so candidates meet its
  // boundary and its end; it can never emit more addresses than there are '@' signs.
  TRun stream(rules);
  // The skip table is always built, but the stream gets it only when bit 5 is set.
  bool skip[256];
  SetSkipCharacters("a-zA-Z0-9@. _\\-", skip);
  size_t written = 0;
  {
    TEmailScanStream scanStream(stream.Emitter, (flags & 128) ? OemToAnsiTable().data() : nullptr,
                                (flags & 32) ? skip : nullptr, nullptr);
    const size_t piece = step ? step : 4096;
    // At least three windows plus 7 bytes are written, so a short text is repeated until the
    // window boundary and end are reached. Empty text writes nothing.
    const size_t total =
        text.empty() ? 0 : std::max<size_t>(text.size(), 3 * TEmailScanStream::kWindowSize + 7);
    while (written < total) {
      // Each pass restarts at the text's beginning and may stop partway through a copy once the
      // total is reached.
      for (size_t at = 0; at < text.size() && written < total; at += piece) {
        const size_t n = std::min({piece, text.size() - at, total - written});
        scanStream.Write(text.data() + at, n);
        written += n;
      }
    }
    // Flushed inside the block, before the stream is destroyed and before its output is checked.
    scanStream.Flush();
  }
  // The number of copies started, with a partial copy counting as one. Example: 250 bytes written
  // from a 100-byte text give 3.
  const size_t repeats = text.empty() ? 0 : (written + text.size() - 1) / text.size();
  // Each copy can yield at most one address per '@' it contains.
  if (stream.Output.LineCount > ats * repeats) fuzz::Fail();
  return 0;
}
