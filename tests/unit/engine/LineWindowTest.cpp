// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/LineWindow.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/runtime/Errors.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::WriteFile;
using TFindResult = TLineWindow::TFindResult;

// Numbered from 1, so that index i holds "line" i+1 and matches FirstLine numbering.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line" + std::to_string(i));
  return lines;
}

// With finalEnd false the last line has no line end, e.g. {"a","b"} with "\n" gives "a\nb".
std::string Join(const std::vector<std::string>& lines, std::string_view end, bool finalEnd = true) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || finalEnd) text += end;
  }
  return text;
}

std::vector<std::string> Slice(const std::vector<std::string>& lines, int64_t first, int64_t last) {
  // first and last are 1-based and inclusive: Slice(lines, 26, 50) takes indices 25 to 49.
  return {lines.begin() + (first - 1), lines.begin() + last};
}

// The paging rules written out plainly over lines held in memory.
class TPagingModel {
 public:
  TPagingModel(std::vector<std::string> lines, int page) : all_(std::move(lines)), page_(page) {}

  void Next() {
    // Takes up to a page of unread lines and drops as many from the front, so a full window keeps
    // its size. For example, with 60 lines in pages of 25 the third call adds 10, drops 10 and
    // moves first_ from 26 to 36.
    const size_t n = std::min<size_t>(page_, all_.size() - next_);
    // At the end the window and first line stay unchanged.
    if (n == 0) return;
    const size_t dropped = std::min(n, window_.size());
    window_.erase(window_.begin(), window_.begin() + static_cast<ptrdiff_t>(dropped));
    window_.insert(window_.end(), all_.begin() + static_cast<ptrdiff_t>(next_),
                   all_.begin() + static_cast<ptrdiff_t>(next_ + n));
    first_ += static_cast<int64_t>(dropped);
    next_ += n;
  }
  void Prev() {
    first_ = std::max<int64_t>(1, first_ - page_);
    next_ = static_cast<size_t>(first_ - 1);
    window_.clear();
    Next();
  }
  void First() {
    first_ = 1;
    next_ = 0;
    window_.clear();
    Next();
  }
  void Last() {
    // Starting one past the end, Prev lands on size + 1 - page; 61 - 25 = 36 for 60 lines.
    first_ = static_cast<int64_t>(all_.size()) + 1;
    window_.clear();
    Prev();
  }

  const std::vector<std::string>& Window() const { return window_; }
  int64_t FirstLine() const { return first_; }
  bool HasMore() const { return next_ < all_.size(); }

 private:
  std::vector<std::string> all_;
  int page_;
  std::vector<std::string> window_;
  int64_t first_ = 1;
  size_t next_ = 0;
};

class LineWindowTest : public test::TTempDirTest {
 protected:
  std::filesystem::path Write(std::string_view bytes) {
    const auto name = Path("list.txt");
    WriteFile(name, bytes);
    return name;
  }
};

TEST_F(LineWindowTest, SixtyLinesInPagesOfTwentyFive) {
  const auto lines = Numbered(60);
  TLineWindow window(25);
  window.Open(Write(Join(lines, "\r\n")));
  // Open reads no page yet, so the window starts empty with more to come.
  EXPECT_TRUE(window.Lines().empty());
  EXPECT_TRUE(window.HasMore());

  EXPECT_EQ(window.NextPage(), 25u);
  EXPECT_EQ(window.Lines(), Slice(lines, 1, 25));
  // After only the first page the total is still unknown.
  EXPECT_FALSE(window.TotalKnown());
  EXPECT_EQ(window.NextPage(), 25u);
  EXPECT_EQ(window.FirstLine(), 26);
  EXPECT_EQ(window.Lines(), Slice(lines, 26, 50));
  // A short page at the end keeps the last lines of the page before in front of it.
  EXPECT_EQ(window.NextPage(), 10u);
  EXPECT_EQ(window.FirstLine(), 36);
  EXPECT_EQ(window.LastLine(), 60);
  EXPECT_EQ(window.Lines(), Slice(lines, 36, 60));
  EXPECT_FALSE(window.HasMore());
  // Reaching the end of the file makes the total known.
  EXPECT_EQ(window.Total(), 60);
  // A NextPage at the end adds nothing and leaves the window where it was.
  EXPECT_EQ(window.NextPage(), 0u);
  EXPECT_EQ(window.FirstLine(), 36);

  window.PrevPage();
  EXPECT_EQ(window.FirstLine(), 11);
  EXPECT_EQ(window.Lines(), Slice(lines, 11, 35));
  window.PrevPage();
  EXPECT_EQ(window.FirstLine(), 1);
  EXPECT_EQ(window.Lines(), Slice(lines, 1, 25));
  window.LastPage();
  EXPECT_EQ(window.Lines(), Slice(lines, 36, 60));
  window.FirstPage();
  EXPECT_EQ(window.Lines(), Slice(lines, 1, 25));
  EXPECT_TRUE(window.HasMore());
}

TEST_F(LineWindowTest, AFullLastPageMakesTheTotalKnown) {
  TLineWindow window(25);
  window.Open(Write(Join(Numbered(50), "\n", false)));
  // Without a final line end, the second page takes every remaining line, so the end is known
  // without a short page.
  window.NextPage();
  window.NextPage();
  EXPECT_EQ(window.FirstLine(), 26);
  EXPECT_FALSE(window.HasMore());
  EXPECT_EQ(window.Total(), 50);
}

TEST_F(LineWindowTest, EmptyFile) {
  TLineWindow window(25);
  window.Open(Write(""));
  EXPECT_EQ(window.NextPage(), 0u);
  EXPECT_TRUE(window.Lines().empty());
  EXPECT_FALSE(window.HasMore());
  EXPECT_EQ(window.Total(), 0);
  window.PrevPage();
  window.FirstPage();
  window.LastPage();
  EXPECT_TRUE(window.Lines().empty());
  size_t found = 0;
  // selected -1 means no line is selected; on an empty file the search finds nothing.
  EXPECT_EQ(window.Find("a", true, -1, {}, found), TFindResult::frNotFound);
}

TEST_F(LineWindowTest, OpeningAMissingFileRaises) {
  TLineWindow window(25);
  EXPECT_THROW(window.Open(Path("missing.txt")), EOSError);
}

// Random walks of the four paging commands against the plain model, over every kind of line
// end, with and without a final line end, empty lines, lines longer than a read block, and
// page sizes from 1 to more than the file holds.
TEST_F(LineWindowTest, PagingMatchesThePlainRules) {
  std::mt19937 random(7);
  const std::string longLine(70000, 'x');
  for (const std::string_view end : {"\r\n", "\n", "\r", "\n\r"}) {
    for (const bool finalEnd : {true, false}) {
      for (const int page : {1, 3, 7, 40, 500}) {
        std::vector<std::string> lines = Numbered(97);
        lines[5] = "";
        lines[6] = "";
        // 70001-byte lines are longer than a read block, so paging must read lines across blocks.
        lines[40] = longLine + "a";
        lines[41] = longLine + "b";
        lines[96] = "last";
        TLineWindow window(page);
        window.Open(Write(Join(lines, end, finalEnd)));
        TPagingModel model(lines, page);
        window.NextPage();
        model.Next();
        bool totalSeen = false;
        for (int step = 0; step < 60; ++step) {
          const int command = static_cast<int>(random() % 4);
          switch (command) {
            case 0:
              window.NextPage();
              model.Next();
              break;
            case 1:
              window.PrevPage();
              model.Prev();
              break;
            case 2:
              window.FirstPage();
              model.First();
              break;
            default:
              // LastPage is given the total first whenever it is still unknown.
              if (!window.TotalKnown()) window.SetTotal(static_cast<int64_t>(lines.size()));
              window.LastPage();
              model.Last();
              break;
          }
          const std::string where = "end " + std::to_string(end.size()) + std::to_string(end[0]) + " final " +
                                    std::to_string(finalEnd) + " page " + std::to_string(page) + " step " +
                                    std::to_string(step) + " command " + std::to_string(command);
          ASSERT_EQ(window.FirstLine(), model.FirstLine()) << where;
          ASSERT_EQ(window.Lines(), model.Window()) << where;
          ASSERT_EQ(window.HasMore(), model.HasMore()) << where;
          // Once the model has reached the end, the window's total must stay at 97 from then on.
          totalSeen = totalSeen || !model.HasMore();
          if (totalSeen) {
            ASSERT_EQ(window.Total(), 97) << where;
          }
        }
      }
    }
  }
}

TEST_F(LineWindowTest, Utf16FilesPageBothWays) {
  // "Grüße n" and a character outside the basic plane, as UTF-16 in both byte orders.
  const std::u16string text =
      u"Gr\u00fc\u00dfe 1\r\nGr\u00fc\u00dfe 2\r\n\U0001F600 3\r\nGr\u00fc\u00dfe 4\r\n";
  for (const bool bigEndian : {false, true}) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    TLineWindow window(2);
    window.Open(Write(bytes));
    window.NextPage();
    window.NextPage();
    EXPECT_EQ(window.Lines(), (std::vector<std::string>{"\xF0\x9F\x98\x80 3",
                                                        "Gr\xC3\xBC\xC3\x9F"
                                                        "e 4"}));
    window.PrevPage();
    EXPECT_EQ(window.Lines(), (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F"
                                                        "e 1",
                                                        "Gr\xC3\xBC\xC3\x9F"
                                                        "e 2"}));
    EXPECT_EQ(window.Reader().Encoding(), bigEndian ? TTextEncoding::encUtf16BE : TTextEncoding::encUtf16LE);
  }
}

class LineWindowFindTest : public LineWindowTest {
 protected:
  // 60 lines of 25 a page; "abc" on line 3 and "aBc" on line 40, in the middle of other text.
  void SetUp() override {
    LineWindowTest::SetUp();
    lines_ = Numbered(60);
    lines_[2] = "x abc y";
    lines_[39] = "zaBcz";
    window_.Open(Write(Join(lines_, "\r\n")));
    window_.NextPage();
  }

  // The number in the file of the line found, or 0.
  int64_t FindLine(bool forward, ptrdiff_t selected, TFindResult expected = TFindResult::frFound) {
    size_t found = 0;
    TLineWindow copy(25);
    copy.Assign(window_);
    // The search runs on a copy; "ABC" matching both "abc" and "aBc" shows it ignores case.
    const TFindResult result = copy.Find("ABC", forward, selected, {}, found);
    EXPECT_EQ(result, expected);
    if (result != TFindResult::frFound) return 0;
    // Only a found result replaces the window, so a failed search leaves the shown page as it was.
    window_.Swap(copy);
    return window_.FirstLine() + static_cast<int64_t>(found);
  }

  std::vector<std::string> lines_;
  TLineWindow window_{25};
};

TEST_F(LineWindowFindTest, ForwardAcrossPages) {
  EXPECT_EQ(FindLine(true, -1), 3);
  EXPECT_EQ(window_.FirstLine(), 1);
  EXPECT_EQ(FindLine(true, 2), 40);
  EXPECT_EQ(window_.FirstLine(), 26);
  // The copy searched to the end; the shown window has not moved.
  EXPECT_EQ(FindLine(true, 14, TFindResult::frNotFound), 0);
  EXPECT_EQ(window_.FirstLine(), 26);
  EXPECT_EQ(window_.Lines(), Slice(lines_, 26, 50));
}

TEST_F(LineWindowFindTest, BackwardAcrossPages) {
  window_.SetTotal(60);
  window_.LastPage();
  ASSERT_EQ(window_.FirstLine(), 36);
  // Nothing selected: from the line before the last one.
  EXPECT_EQ(FindLine(false, -1), 40);
  EXPECT_EQ(FindLine(false, 4), 3);
  EXPECT_EQ(window_.FirstLine(), 1);
  EXPECT_EQ(FindLine(false, 2, TFindResult::frNotFound), 0);
}

TEST_F(LineWindowFindTest, BackwardNearTheStartDoesNotLookPastItsStart) {
  // Window 11-35 with line 20 selected: a page back overlaps lines already passed and lines
  // after the start; only lines 19 down to 1 may match. Line 25 holds "abc" to catch a search
  // that goes past its start.
  lines_[24] = "abc again";
  window_.Open(Write(Join(lines_, "\r\n")));
  window_.NextPage();
  window_.NextPage();
  window_.NextPage();
  window_.PrevPage();
  ASSERT_EQ(window_.FirstLine(), 11);
  EXPECT_EQ(FindLine(false, 9), 3);
}

TEST_F(LineWindowFindTest, StopEndsTheSearchBetweenPages) {
  TLineWindow copy(25);
  copy.Assign(window_);
  size_t found = 0;
  std::vector<int> percents;
  const auto stop = [&](int percent) {
    percents.push_back(percent);
    // Returning true asks the search to stop.
    return true;
  };
  // Line 3 is on the first page: found before any page is read, so stop is never asked.
  EXPECT_EQ(copy.Find("abc", true, -1, stop, found), TFindResult::frFound);
  EXPECT_TRUE(percents.empty());
  EXPECT_EQ(copy.Find("abc", true, 2, stop, found), TFindResult::frStopped);
  ASSERT_EQ(percents.size(), 1u);
  EXPECT_GT(percents[0], 0);
  EXPECT_LT(percents[0], 100);
}

TEST_F(LineWindowFindTest, TheCopyHasItsOwnReader) {
  TLineWindow copy(25);
  copy.Assign(window_);
  // Paging the copy must not move the original, and the original's next page must still follow its
  // own position.
  copy.NextPage();
  copy.NextPage();
  EXPECT_EQ(copy.FirstLine(), 36);
  EXPECT_EQ(window_.FirstLine(), 1);
  window_.NextPage();
  EXPECT_EQ(window_.Lines(), Slice(lines_, 26, 50));
}

}  // namespace
}  // namespace brenvik
