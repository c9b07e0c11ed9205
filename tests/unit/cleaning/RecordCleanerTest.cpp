// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanRig.h"
#include "cleaning/DateText.h"
#include "cleaning/FieldList.h"
#include "cleaning/RecordCleaner.h"

namespace brenvik {
namespace {

using Lines = std::vector<std::string>;

// Holds what one Clean call produced: the output and rejected lines read back from the rig's
// files, the header text the cleaner wrote into Header, and the rig's count of addresses dropped
// as repeated domains.
struct TCleanResult {
  Lines Out, Rejected;
  std::string Header;
  uint64_t Duplicates = 0;
};

// Each Clean call builds its own TScanRig, rules and emitter in the folder from Dir(), so
// duplicate-domain state is not shared between calls.
class RecordCleanerTest : public test::TTempDirTest {
 protected:
  // Cleans `text` as one file read in blocks of `blockSize` bytes (0 = one block).
  TCleanResult Clean(const std::string& text, const TRecordOptions& options, TAddressRules rules = {},
                     bool headerFlag = false, size_t blockSize = 0, size_t maxLineLength = 2048,
                     TDateFormatter formatter = {}) {
    test::TScanRig rig(Dir(), rules);
    const std::string fileName = "list.txt";
    if (options.FilenameColumn) rig.UseFilenameColumn(options.FilenameDelimiter, &fileName);
    TCleanResult result;
    TRecordCleaner cleaner(options, *rig.Emitter, maxLineLength, result.Header, formatter);
    // With blockSize 0 the whole text is one block; the max with 1 keeps step above zero for an
    // empty text, so the loop still advances.
    const size_t step = blockSize ? blockSize : std::max<size_t>(text.size(), 1);
    // The `at == 0` term makes an empty text still produce one call of length 0, flagged both
    // first and last.
    for (size_t at = 0; at < text.size() || at == 0; at += step) {
      const size_t n = std::min(step, text.size() - at);
      // The fourth argument marks the block that reaches the end of the text, the fifth the first
      // block. For example, 23 bytes in blocks of 5 give calls at 0, 5, 10, 15 and 20 with lengths
      // 5, 5, 5, 5 and 3, and only the call at 20 is last.
      cleaner.CleanRecordsFromBlock(text.data() + at, n, headerFlag, at + n >= text.size(), at == 0);
      if (text.empty()) break;
    }
    // Finish flushes both files and fills rig.Rejected, so it has to come before Rejected is
    // copied.
    result.Out = rig.Finish();
    result.Rejected = rig.Rejected;
    result.Duplicates = rig.Duplicates;
    return result;
  }

  // Options with just MultiColumn set, the base for the per-field tests.
  static TRecordOptions Multi() {
    TRecordOptions options;
    options.MultiColumn = true;
    return options;
  }
};

// In single-column mode the whole line must be the address. Case is lowered on output, while a
// leading blank, a display name or a line without an address is rejected unchanged.
TEST_F(RecordCleanerTest, SingleColumnKeepsOrRejectsWholeLines) {
  const TCleanResult r = Clean(
      "John@Example.com\r\n john@example.com\r\nJohn <john@example.com>\r\nno address\r\n", TRecordOptions{});
  EXPECT_EQ(r.Out, (Lines{"john@example.com"}));
  EXPECT_EQ(r.Rejected, (Lines{" john@example.com", "John <john@example.com>", "no address"}));
}

// Covers CR, LF CR, CR LF and LF LF line ends and a last line without an end. Blocks of 1 and 2
// bytes cut the two-character line ends between blocks.
TEST_F(RecordCleanerTest, EveryLineEndFormAndAMissingLastLineEnd) {
  const std::string text =
      "a1@example.com\rb1@example.com\n\rc1@example.com\r\nd1@example.com\n\ne1@example.com";
  const Lines expected{"a1@example.com", "b1@example.com", "c1@example.com", "d1@example.com",
                       "e1@example.com"};
  for (const size_t block : {0u, 1u, 2u, 5u}) {
    const TCleanResult r = Clean(text, TRecordOptions{}, {}, false, block);
    EXPECT_EQ(r.Out, expected) << "blocks of " << block;
    EXPECT_TRUE(r.Rejected.empty()) << "empty lines are dropped without trace";
  }
}

// exact is 8 + 12 = 20 characters, equal to the line length of 20 passed here, so it is kept. "b"
// + exact is 21 characters and appears in neither the output nor the rejected file.
TEST_F(RecordCleanerTest, LinesLongerThanTheLineLengthAreDropped) {
  const std::string exact = std::string(8, 'a') + "@example.com";  // 20 characters
  const TCleanResult r = Clean(exact + "\r\nb" + exact + "\r\n", TRecordOptions{}, {}, false, 0, 20);
  EXPECT_EQ(r.Out, (Lines{exact}));
  EXPECT_TRUE(r.Rejected.empty());
}

// RemoveQuotes strips double or single quotes around fields, and a doubled quote inside single
// quotes gives one quote. A comma inside quotes does not split the field.
TEST_F(RecordCleanerTest, QuotesWithEmbeddedDelimiters) {
  TRecordOptions options = Multi();
  options.RemoveQuotes = true;
  TCleanResult r = Clean("\"Smith, John\",\"john@example.com\"\r\n'O''Brien',ob@example.com\r\n", options);
  EXPECT_EQ(r.Out, (Lines{"Smith, John,john@example.com", "O'Brien,ob@example.com"}));

  // Converting such a file to TAB-separated keeps the quoted comma inside its field.
  options.ReplaceByTab = true;
  r = Clean("\"Smith, John\",\"john@example.com\"\r\n", options);
  EXPECT_EQ(r.Out, (Lines{"Smith, John\tjohn@example.com"}));
}

// Custom delimiters are added to the comma. With ";:", the ';', the ':' and the comma all become
// TAB. In the second case, TAB also counts as a separator and becomes a comma, like ';'.
TEST_F(RecordCleanerTest, DelimiterReplacementWithCustomDelimiters) {
  TRecordOptions options = Multi();
  options.CustomDelimiters = ";:";
  options.ReplaceByTab = true;
  EXPECT_EQ(Clean("ab@example.com;b:c,d\r\n", options).Out, (Lines{"ab@example.com\tb\tc\td"}));
  options.ReplaceByTab = false;
  options.ReplaceByComma = true;
  EXPECT_EQ(Clean("ab@example.com;b\tc\r\n", options).Out, (Lines{"ab@example.com,b,c"}));
}

// Blanks are removed at both ends of every field, but the inner blank of "x y" is kept.
TEST_F(RecordCleanerTest, TrimFields) {
  TRecordOptions options = Multi();
  options.TrimFields = true;
  EXPECT_EQ(Clean("  Smith ,  ab@example.com  , x y \r\n", options).Out, (Lines{"Smith,ab@example.com,x y"}));
}

// The field holding the address moves to the front, lower-cased, and the other fields follow in
// their order and text. A single address field at the front, as in the third record, stays where
// it is.
TEST_F(RecordCleanerTest, EmailsInFront) {
  TRecordOptions options = Multi();
  options.EmailsInFront = true;
  const TCleanResult r = Clean(
      "Name,john@example.com,City\r\nName,john@example.com\r\nfirst@example.com,Name\r\nA\tb;c,xy@EXAMPLE."
      "com\r\n",
      options);
  EXPECT_EQ(r.Out, (Lines{"john@example.com,Name,City", "john@example.com,Name", "first@example.com,Name",
                          "xy@example.com,A\tb;c"}));
}

TEST_F(RecordCleanerTest, AddressFieldIsBoundedByCommaOrTabOnly) {
  TRecordOptions options = Multi();
  options.CustomDelimiters = ";";
  const TCleanResult r = Clean("Name;john@example.com,City\r\nName,JOHN@example.com\tCity\r\n", options);
  EXPECT_EQ(r.Out, (Lines{"Name,john@example.com\tCity"}));
  EXPECT_EQ(r.Rejected, (Lines{"Name;john@example.com,City"}));
}

TEST_F(RecordCleanerTest, OutputColumnsCutAndPad) {
  TRecordOptions options = Multi();
  options.OutputColumns = 2;
  // A record with too few fields is padded with the first delimiter of the file, else TAB.
  EXPECT_EQ(Clean("ab@example.com,b,c\r\nab@example.com\r\n", options).Out,
            (Lines{"ab@example.com,b", "ab@example.com,"}));
  // This file holds no delimiter at all, so the pad is TAB.
  EXPECT_EQ(Clean("ab@example.com\r\n", options).Out, (Lines{"ab@example.com\t"}));
  options.ReplaceByComma = true;  // the chosen pad delimiter wins
  EXPECT_EQ(Clean("ab@example.com\r\n", options).Out, (Lines{"ab@example.com,"}));
  options.OutputColumns = 3;
  // Reaching three columns from one field adds two pad delimiters.
  EXPECT_EQ(Clean("ab@example.com\r\n", options).Out, (Lines{"ab@example.com,,"}));
}

// Fields left empty by adjacent delimiters are dropped together with their delimiters, including
// those at the start and end of a record.
TEST_F(RecordCleanerTest, RemoveEmptyFields) {
  TRecordOptions options = Multi();
  options.RemoveEmptyFields = true;
  EXPECT_EQ(Clean("ab@example.com,,b,\r\n,,c,\t,dd@example.com,,\r\n", options).Out,
            (Lines{"ab@example.com,b", "c,dd@example.com"}));
}

TEST_F(RecordCleanerTest, BreakLineAfter) {
  TRecordOptions options;  // in force also without multiple columns
  options.BreakLineAfter = "),";
  const TCleanResult r = Clean("xx@example.com),yy@example.com\r\n", options);
  EXPECT_EQ(r.Out, (Lines{"yy@example.com"}));
  EXPECT_EQ(r.Rejected, (Lines{"xx@example.com),"}));
  options.BreakLineAfter = ";";
  EXPECT_EQ(Clean("ab@example.com;bc@example.com;\r\n", options).Rejected,
            (Lines{"ab@example.com;", "bc@example.com;"}));
}

// Entries 0 and 1 swap the first two fields. The -1 entry removes field 3, field 4 keeps its
// place, and a one-field record passes unchanged.
TEST_F(RecordCleanerTest, ReorderAndRemoveFields) {
  TRecordOptions options = Multi();
  options.ReorderFields = true;
  options.ReorderMap[0] = 1;
  options.ReorderMap[1] = 0;
  EXPECT_EQ(Clean("a,bc@example.com\r\n", options).Out, (Lines{"bc@example.com,a"}));
  options.ReorderMap[2] = -1;  // field 3 removed
  EXPECT_EQ(Clean("a\tbc@example.com\tc\td\r\nsingle@example.com\r\n", options).Out,
            (Lines{"bc@example.com\ta\td", "single@example.com"}));
}

// Field lists are 1-based. Field 1 gets a capital at the start of each word, also after '.'; field
// 3 is upper-cased, field 4 lower-cased, and field 2 is left as it is.
TEST_F(RecordCleanerTest, LetterCaseOfListedFields) {
  TRecordOptions options = Multi();
  options.CapitalizeFirst = true;
  options.CapitalizeFields = ParseFieldList("1");
  options.UpperCase = true;
  options.UpperCaseFields = ParseFieldList("3");
  options.LowerCase = true;
  options.LowerCaseFields = ParseFieldList("4");
  EXPECT_EQ(Clean("jOHN mc.doNALD,john@example.com,city,MiXeD\r\n", options).Out,
            (Lines{"John Mc.Donald,john@example.com,CITY,mixed"}));
}

// Across fields 2 to 5, "20200131" becomes ISO. "20201331" (month 13) and "123" are not dates and
// stay unchanged, and a date with a time gains seconds.
TEST_F(RecordCleanerTest, DatesValidAndInvalid) {
  TRecordOptions options = Multi();
  options.FormatDates = true;
  options.DateFields = ParseFieldList("2-5");
  const TCleanResult r = Clean("ab@example.com,20200131,20201331,123,31.01.2020 14:05\r\n", options);
  EXPECT_EQ(r.Out, (Lines{"ab@example.com,2020-01-31,20201331,123,2020-01-31 14:05:00"}));
  // The caller's formatter writes the date (the program passes the system's short format).
  const TDateFormatter dayFirst = [](const TDateTime& d) {
    return std::to_string(d.Day) + "/" + std::to_string(d.Month) + "/" + std::to_string(d.Year);
  };
  EXPECT_EQ(Clean("ab@example.com,19991231\r\n", options, {}, false, 0, 2048, dayFirst).Out,
            (Lines{"ab@example.com,31/12/1999"}));
}

// With headerFlag set, the first line is written to the output although it holds no address, and
// it is stored in Header with its CR LF. Without the flag, the same line is rejected like any
// other.
TEST_F(RecordCleanerTest, HeaderKeptOrRejected) {
  TRecordOptions options = Multi();
  const std::string text = "email,name\r\nab@example.com,Ann\r\nnote,without address\r\n";
  TCleanResult r = Clean(text, options, {}, true);
  EXPECT_EQ(r.Out, (Lines{"email,name", "ab@example.com,Ann"}));
  EXPECT_EQ(r.Header, "email,name\r\n");
  EXPECT_EQ(r.Rejected, (Lines{"note,without address"}));
  r = Clean(text, options, {}, false);
  EXPECT_EQ(r.Out, (Lines{"ab@example.com,Ann"}));
  EXPECT_TRUE(r.Header.empty());
  EXPECT_EQ(r.Rejected, (Lines{"email,name", "note,without address"}));
}

// Domains are compared without regard to case, so the second example.com address is rejected,
// lower-cased, and counted. With AllowAolSpaces, the blank inside the aol.com local part is
// removed.
TEST_F(RecordCleanerTest, DuplicateDomainsAndAolNames) {
  TAddressRules rules;
  rules.NoDuplicateDomains = true;
  rules.AllowAolSpaces = true;
  const TCleanResult r =
      Clean("Ann,ab@example.com\r\nBob,cd@EXAMPLE.com\r\nCy,john doe@AOL.com\r\n", Multi(), rules);
  EXPECT_EQ(r.Out, (Lines{"Ann,ab@example.com", "Cy,johndoe@aol.com"}));
  EXPECT_EQ(r.Rejected, (Lines{"Bob,cd@example.com"}));
  EXPECT_EQ(r.Duplicates, 1u);
}

// The delimiter and file name set up through the rig are appended even in single-column mode.
TEST_F(RecordCleanerTest, FilenameColumn) {
  TRecordOptions options;
  options.FilenameColumn = true;
  options.FilenameDelimiter = ',';
  EXPECT_EQ(Clean("ab@example.com\r\n", options).Out, (Lines{"ab@example.com,list.txt"}));
}

// Quotes, blanks, a break text, stray CR and LF, and an unclosed quote in a last line without a
// line end. Every block size must give the same output and rejected lines as one block.
TEST_F(RecordCleanerTest, BlockSplitsNeverChangeTheResult) {
  TRecordOptions options = Multi();
  options.RemoveQuotes = true;
  options.TrimFields = true;
  options.EmailsInFront = true;
  options.BreakLineAfter = "),";
  options.OutputColumns = 3;
  const std::string text =
      "\"Smith, J\" , \"jj@example.com\"\r\n'x''y',kk@example.com),zz@example.com\n\r bad line "
      "\rqq@example.com, 'open";
  const TCleanResult whole = Clean(text, options);
  EXPECT_EQ(whole.Out.size(), 3u);
  for (const size_t block : {1u, 2u, 3u, 7u, 16u}) {
    const TCleanResult r = Clean(text, options, {}, false, block);
    EXPECT_EQ(r.Out, whole.Out) << "blocks of " << block;
    EXPECT_EQ(r.Rejected, whole.Rejected) << "blocks of " << block;
  }
}

// fields turns the flags into 1-based field numbers.
TEST_F(RecordCleanerTest, ParseFieldList) {
  const auto fields = [](const char* text) {
    std::vector<int> list;
    const TFieldFlags flags = ParseFieldList(text);
    for (int i = 0; i < kMaxRecordFields; ++i)
      if (flags[static_cast<size_t>(i)]) list.push_back(i + 1);
    return list;
  };
  // 45 is past the last field and "x" is no number, so both are ignored.
  EXPECT_EQ(fields("1, 3-5, 45, x"), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(fields(" 2 - 3 ,40"), (std::vector<int>{2, 3, 40}));
  // A reversed range, 0, 41, a negative number, an open range and a trailing comma each select
  // nothing.
  EXPECT_EQ(fields("5-3,0,41,-2,3-,"), (std::vector<int>{}));
  // A lone '*' sets all 40 flags.
  EXPECT_EQ(ParseFieldList(" * ").count(), 40u);
  EXPECT_EQ(ParseFieldList("*,1"), ParseFieldList("1")) << "'*' selects all only alone";
}

TEST_F(RecordCleanerTest, DateTextForms) {
  struct TCase {
    const char* Text;
    bool Valid;
    TDateTime Date;
  } cases[] = {
      {"2020-01-31", true, {2020, 1, 31}},
      {"2020/1/31", true, {2020, 1, 31}},
      {"31.01.2020", true, {2020, 1, 31}},
      {"01/31/2020", true, {2020, 1, 31}},
      {"31/01/2020", true, {2020, 1, 31}},
      {"31 Jan 2020", true, {2020, 1, 31}},
      {"January 31, 2020", true, {2020, 1, 31}},
      {"29-Feb-2020", true, {2020, 2, 29}},
      {"2020-01-31T08:30", true, {2020, 1, 31, 8, 30, 0}},
      {"Jan 31, 2020 2:05:09 PM", true, {2020, 1, 31, 14, 5, 9}},
      {"29-Feb-2019", false, {}},
      {"2020-13-01", false, {}},
      {"2020-01-31 25:00", false, {}},
      {"31 Foo 2020", false, {}},
      {"hello", false, {}},
      {"2020-01", false, {}},
  };
  for (const TCase& c : cases) {
    const auto date = ParseDateText(c.Text);
    EXPECT_EQ(date.has_value(), c.Valid) << c.Text;
    // Dates are compared just for the cases expected to be valid.
    if (date && c.Valid) {
      EXPECT_EQ(*date, c.Date) << c.Text;
    }
  }
  EXPECT_EQ(ParseDateField("20200229"), (TDateTime{2020, 2, 29}));
  // ParseDateField reads eight digits alone: seven digits or a leading sign give no date.
  EXPECT_FALSE(ParseDateField("21000101")) << "eight digits must start with 19 or 20";
  EXPECT_FALSE(ParseDateField("2020013"));
  EXPECT_FALSE(ParseDateField("-20200101"));
  // Without a time the ISO text has the date alone; with one it adds hours, minutes and seconds.
  EXPECT_EQ(FormatIsoDate({2020, 1, 31}), "2020-01-31");
  EXPECT_EQ(FormatIsoDate({2020, 1, 31, 14, 5, 0}), "2020-01-31 14:05:00");
}

}  // namespace
}  // namespace brenvik
