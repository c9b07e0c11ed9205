// SPDX-License-Identifier: GPL-3.0-or-later
// The record cleaner on arbitrary bytes and options. Checks that its results do not depend on
// where the blocks are cut.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "cleaning/AddressEmitter.h"
#include "cleaning/RecordCleaner.h"

using namespace brenvik;

namespace {

// One independent cleaning pipeline per pass. Header receives the header the cleaner captures, by
// reference, so the two passes can be compared on it too. Members are declared so each is built
// before the ones that refer to it.
struct TRun {
  TAddressRules Rules;
  TCountryDomainList Countries;
  TAddressChecker Checker{Rules, Countries};
  fuzz::TCollectingOutput Output;
  TSeenDomainSet Seen{4096};
  uint64_t Duplicates = 0;
  TAddressEmitter Emitter{Checker, Output, &Seen, Duplicates};
  std::string Header;

  // The country list stays empty here; only the address character classes are built.
  explicit TRun(const TAddressRules& rules) : Rules(rules) { Checker.BuildAddressCharClasses(); }
};

// Cuts the text like the scanner test: step 0 gives one block, and empty text still makes one
// zero-length call. Each call is told whether it is the first block (at == 0) and the last.
void Clean(TRun& run, const TRecordOptions& options, const std::string& text, size_t maxLineLength,
           size_t step, bool header) {
  TRecordCleaner cleaner(options, run.Emitter, maxLineLength, run.Header);
  if (step == 0) step = text.size() + 1;
  size_t at = 0;
  do {
    const size_t n = std::min(step, text.size() - at);
    cleaner.CleanRecordsFromBlock(text.data() + at, n, header, at + n >= text.size(), at == 0);
    at += n;
  } while (at < text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput in{data, size};
  // Three option bytes: a holds eight flags, b holds five flags plus the delimiter and line-break
  // choices, and c feeds the rules, the header flag, the column count and the reorder map.
  const uint8_t a = in.Take(), b = in.Take(), c = in.Take();
  TRecordOptions options;
  options.MultiColumn = a & 1;
  options.ReplaceByTab = a & 2;
  options.ReplaceByComma = a & 4;
  options.RemoveQuotes = a & 8;
  options.TrimFields = a & 16;
  options.RemoveEmptyFields = a & 32;
  options.EmailsInFront = a & 64;
  options.ReorderFields = a & 128;
  options.FormatDates = b & 1;
  options.CapitalizeFirst = b & 2;
  options.UpperCase = b & 4;
  options.LowerCase = b & 8;
  options.FilenameColumn = b & 16;
  if (b & 32) options.CustomDelimiters = ";:";
  // When bits 64 and 128 are both set, bit 64 wins and "),"" is used.
  if (b & 64)
    options.BreakLineAfter = "),";
  else if (b & 128)
    options.BreakLineAfter = ";";
  // Output column counts from 0 to 4.
  options.OutputColumns = c % 5;
  options.DateFields = ParseFieldList("1-3");
  options.CapitalizeFields = ParseFieldList("2");
  options.UpperCaseFields = ParseFieldList("3,1");
  options.LowerCaseFields = ParseFieldList("*");
  for (int i = 0; i < kMaxRecordFields; ++i)
    options.ReorderMap[static_cast<size_t>(i)] = (i * 7 + c) % 41 - 1;  // a permutation with removals
  TAddressRules rules;
  rules.AllowAolSpaces = c & 8;
  rules.NoDuplicateDomains = c & 16;
  // Line limits from 2 to 101 and steps from 0 to 31, where 0 means no cut.
  const size_t maxLineLength = 2 + in.Take() % 100;
  const size_t step = in.Take() % 32;
  const bool header = c & 32;
  const std::string text(reinterpret_cast<const char*>(in.Data), in.Size);

  TRun whole(rules), split(rules);
  Clean(whole, options, text, maxLineLength, 0, header);
  Clean(split, options, text, maxLineLength, step, header);
  // Cutting must not change the cleaned lines, the rejections or the captured header.
  if (whole.Output.Lines != split.Output.Lines || whole.Output.Rejected != split.Output.Rejected ||
      whole.Header != split.Header)
    fuzz::Fail();
  return 0;
}
