// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/LineWindow.h"

#include <algorithm>

#include "engine/text/NoCaseFinder.h"

namespace brenvik {

TLineWindow::TLineWindow(int pageSize)
    : reader_(std::make_unique<TInFile>()), pageSize_(std::max(pageSize, 1)) {}

TLineWindow::~TLineWindow() = default;

void TLineWindow::Open(const TFileName& fileName) {
  Clear();
  firstLine_ = 1;
  total_ = -1;
  // A fresh reader: no current line, counters at their start.
  auto reader = std::make_unique<TInFile>();
  reader->Open(fileName, 0, false);
  reader_ = std::move(reader);
}

void TLineWindow::Assign(const TLineWindow& other) {
  if (&other == this) return;
  reader_->Assign(*other.reader_);
  pageSize_ = other.pageSize_;
  lines_ = other.lines_;
  firstLine_ = other.firstLine_;
  total_ = other.total_;
}

void TLineWindow::Swap(TLineWindow& other) noexcept {
  std::swap(reader_, other.reader_);
  std::swap(pageSize_, other.pageSize_);
  lines_.swap(other.lines_);
  block_.swap(other.block_);
  std::swap(firstLine_, other.firstLine_);
  std::swap(total_, other.total_);
}

size_t TLineWindow::NextPage() {
  const auto page = static_cast<size_t>(pageSize_);
  size_t n = 0;
  while (n < page && reader_->ReadLine()) {
    if (block_.size() <= n) block_.emplace_back();
    block_[n].assign(reader_->Line());
    ++n;
  }
  if (n > 0) {
    // Old lines that stay move to the front; the new ones take the places behind them by swap,
    // so the dropped lines' buffers serve the next page.
    const size_t old = lines_.size();
    const size_t dropped = std::min(n, old);
    std::rotate(lines_.begin(), lines_.begin() + static_cast<ptrdiff_t>(dropped), lines_.end());
    const size_t kept = old - dropped;
    if (kept + n > old) lines_.resize(kept + n);
    for (size_t i = 0; i < n; ++i) lines_[kept + i].swap(block_[i]);
    firstLine_ += static_cast<int64_t>(dropped);
  }
  if (!HasMore()) total_ = LastLine();
  return n;
}

int64_t TLineWindow::StepBack(int64_t count) {
  if (count <= 0) return 0;
  // Without a current line the reader is at the start (nothing to step back to) or at the end,
  // where taking the last line as the current one leaves the next line unchanged.
  if (!reader_->HasLine() && !reader_->PrevLine()) return 0;
  int64_t moved = 0;
  while (moved < count) {
    // The current line is the one before the next; stepping to the line before it moves the
    // next line back by one. Before line 1 the reader stops at the start, where line 1 is next.
    if (!reader_->PrevLine()) return moved + 1;
    ++moved;
  }
  return moved;
}

void TLineWindow::PrevPage() {
  const int64_t next = LastLine() + 1;
  const int64_t wanted = static_cast<int64_t>(lines_.size()) + pageSize_;
  const int64_t moved = StepBack(wanted);
  // Meeting the start early means line 1 is next, whatever the numbers said (a file shortened
  // since it was counted).
  firstLine_ = moved < wanted ? 1 : std::max<int64_t>(1, next - moved);
  Clear();
  NextPage();
}

void TLineWindow::FirstPage() {
  reader_->Rewind();
  reader_->PrevLine();  // from line 1 back to the start of the text, where line 1 is next
  Clear();
  firstLine_ = 1;
  NextPage();
}

void TLineWindow::LastPage() {
  reader_->SeekEnd();
  Clear();
  firstLine_ = total_ + 1;
  PrevPage();
}

int TLineWindow::PositionPercent() const noexcept {
  const uint64_t size = reader_->FileSize();
  if (size == 0) return 0;
  const uint64_t position = std::min(reader_->Position(), size);
  return static_cast<int>(position * 100 / size);
}

TLineWindow::TFindResult TLineWindow::Find(const std::vector<std::string>& patterns, bool forward,
                                           ptrdiff_t selected, const std::function<bool(int percent)>& stop,
                                           size_t& found) {
  if (lines_.empty() || patterns.empty()) return TFindResult::frNotFound;
  std::vector<TNoCaseFinder> finders(patterns.begin(), patterns.end());
  const auto matches = [&finders](std::string_view line) {
    for (const TNoCaseFinder& finder : finders)
      if (finder.In(line)) return true;
    return false;
  };
  const auto size = [this] { return static_cast<ptrdiff_t>(lines_.size()); };
  ptrdiff_t i;
  if (forward)
    i = selected >= 0 ? selected + 1 : 1;
  else
    i = selected >= 0 ? selected - 1 : size() - 2;
  for (;;) {
    if (forward) {
      for (; i < size(); ++i) {
        if (matches(lines_[static_cast<size_t>(i)])) {
          found = static_cast<size_t>(i);
          return TFindResult::frFound;
        }
      }
      if (stop && stop(PositionPercent())) return TFindResult::frStopped;
      const size_t read = NextPage();
      if (read == 0) return TFindResult::frNotFound;
      i = size() - static_cast<ptrdiff_t>(read);  // the first of the new lines
    } else {
      for (; i >= 0; --i) {
        if (matches(lines_[static_cast<size_t>(i)])) {
          found = static_cast<size_t>(i);
          return TFindResult::frFound;
        }
      }
      if (stop && stop(PositionPercent())) return TFindResult::frStopped;
      if (firstLine_ <= 1) return TFindResult::frNotFound;
      const int64_t oldFirst = firstLine_;
      PrevPage();
      // The last line before the old window; a page near the start also holds lines already seen.
      i = std::min<ptrdiff_t>(static_cast<ptrdiff_t>(oldFirst - firstLine_) - 1, size() - 1);
    }
  }
}

}  // namespace brenvik
