// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/InFile.h"

namespace brenvik {

// The file viewer's window on a file of any size: up to a page of lines around a reader that is
// positioned just after the window's last line. Lines are kept as the reader delivers them (the
// 8-bit form; UTF-16 files as UTF-8); decoding for display is the caller's.
//
// Invariant: the next line the reader yields is line FirstLine() + Lines().size() of the file
// (numbers from 1). The total becomes known when a page read meets the end of the file or when
// the caller has counted the lines (SetTotal).
//
// Not thread-safe; a search runs on a copy made with Assign and the caller swaps it in when the
// search found something.
class TLineWindow {
 public:
  // `pageSize` lines per page (at least 1).
  explicit TLineWindow(int pageSize);
  ~TLineWindow();
  TLineWindow(const TLineWindow&) = delete;
  TLineWindow& operator=(const TLineWindow&) = delete;

  // Opens `fileName` with an empty window before its first line; reads nothing. Raises EOSError
  // when the file cannot be opened.
  void Open(const TFileName& fileName);
  // Makes this window a copy of `other` with a second reader on the same file and position.
  void Assign(const TLineWindow& other);
  void Swap(TLineWindow& other) noexcept;

  // Reads up to a page of lines. When there are any, the window keeps its size: a full page
  // replaces it, a short one at the end of the file keeps the last lines of the old window in
  // front of it. Returns the number of lines read (the new lines are the window's last ones).
  size_t NextPage();
  // The page before the window's first line (from line 1 when fewer lines precede it).
  void PrevPage();
  void FirstPage();
  // The last page of the file. REQUIRES: TotalKnown().
  void LastPage();

  // Searches the file for a line holding one of `patterns` (ASCII letters without regard to
  // case; the forms of one text in different encodings) from the line after (forward) or
  // before (backward) `selected` (-1: none; then after the first line or before the last one),
  // reading further pages as it goes. `stop` is asked between pages with the reader's position
  // in percent of the file and ends the search when it returns true. On success the window shows
  // the page holding the line and `found` is its index in the window; otherwise the window may
  // have moved (searches run on a copy).
  enum class TFindResult { frFound, frNotFound, frStopped };
  TFindResult Find(const std::vector<std::string>& patterns, bool forward, ptrdiff_t selected,
                   const std::function<bool(int percent)>& stop, size_t& found);
  TFindResult Find(std::string_view pattern, bool forward, ptrdiff_t selected,
                   const std::function<bool(int percent)>& stop, size_t& found) {
    return Find(std::vector<std::string>{std::string(pattern)}, forward, selected, stop, found);
  }

  const std::vector<std::string>& Lines() const noexcept { return lines_; }
  // Number of the window's first line in the file, from 1.
  int64_t FirstLine() const noexcept { return firstLine_; }
  // Number of the window's last line (FirstLine() - 1 when the window is empty).
  int64_t LastLine() const noexcept { return firstLine_ + static_cast<int64_t>(lines_.size()) - 1; }
  int PageSize() const noexcept { return pageSize_; }
  // Lines of the file; -1 while unknown.
  int64_t Total() const noexcept { return total_; }
  bool TotalKnown() const noexcept { return total_ >= 0; }
  void SetTotal(int64_t total) noexcept { total_ = total; }
  // More lines follow the window.
  bool HasMore() const noexcept { return reader_->IsOpen() && !reader_->AtEnd(); }
  // The position in the file, in percent, of the reader.
  int PositionPercent() const noexcept;
  TInFile& Reader() noexcept { return *reader_; }
  const TInFile& Reader() const noexcept { return *reader_; }

 private:
  // Moves the reader so that it next yields the line `count` lines before the one it would
  // yield now (fewer at the start of the file); returns how many lines it moved.
  int64_t StepBack(int64_t count);
  void Clear() noexcept { lines_.clear(); }

  std::unique_ptr<TInFile> reader_;
  int pageSize_;
  std::vector<std::string> lines_;
  std::vector<std::string> block_;  // lines of a page being read; the strings keep their room
  int64_t firstLine_ = 1;
  int64_t total_ = -1;
};

}  // namespace brenvik
