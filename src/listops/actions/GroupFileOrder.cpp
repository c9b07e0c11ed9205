// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/actions/GroupFileOrder.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"
#include "engine/sort/BlockShuffler.h"
#include "engine/sort/SortRun.h"

namespace brenvik {

TGroupFileOrderer::TGroupFileOrderer(TMailListUtils& engine) : engine_(engine) {}

// Defined here, where TSortRun is complete, as std::unique_ptr needs for its deleter.
TGroupFileOrderer::~TGroupFileOrderer() = default;

// A file over `limit` returns false before anything is read; lines are split only from the bytes
// actually read.
bool TGroupFileOrderer::ReadSmall(const TFileName& file, uint64_t limit) {
  const uint64_t size = FileSize(file);
  if (size > limit) return false;
  TFileHandle handle(file, TFileHandle::TMode::Read);
  data_.resize(static_cast<size_t>(size) + 1);  // one byte behind the last line for its end mark
  SplitLines(handle.ReadFullAt(data_.data(), static_cast<size_t>(size), 0));
  return true;
}

// CR and LF each end a line and empty lines are dropped: "a\r\n\r\nb" gives spans {0,1} and {5,1}.
void TGroupFileOrderer::SplitLines(size_t length) {
  lines_.clear();
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (data_[i] != '\r' && data_[i] != '\n') continue;
    if (i > start) lines_.push_back({start, i - start});
    start = i + 1;
  }
  if (length > start) lines_.push_back({start, length - start});
}

void TGroupFileOrderer::TakeText(const std::string& text) {
  data_.resize(text.size() + 1);
  std::copy(text.begin(), text.end(), data_.begin());
  SplitLines(text.size());
}

// On a failed write the work file is deleted and the exception passed on; on a failed move the
// work file is deleted too and the OS error raised, EIO when errno is 0.
void TGroupFileOrderer::ReplaceWith(const TFileName& file, const char* bytes, size_t length) {
  const TFileName work = WorkNameFor(file);
  try {
    TFileHandle out(work, TFileHandle::TMode::CreateTruncate);
    out.WriteAll(bytes, length);
    out.Close();
  } catch (...) {
    DeleteFile(work);
    throw;
  }
  if (!MoveFile(work, file)) {
    const int error = errno ? errno : EIO;
    DeleteFile(work);
    RaiseOSError(error, file.string());
  }
}

// The run keeps its lines in input order in its arena, so the sorted order is the input order
// exactly when their addresses grow.
bool TGroupFileOrderer::InInputOrder() const noexcept {
  for (size_t i = 1; i < run_->Count(); ++i)
    if (run_->SortedLine(i).Text < run_->SortedLine(i - 1).Text) return false;
  return true;
}

// Zero or one line counts as done and unchanged, with nothing in out_; false sends the caller to
// the external path.
bool TGroupFileOrderer::SortLines(size_t& length, bool& changed) {
  changed = false;
  length = 0;
  if (lines_.size() < 2) return true;
  const TSortOrder order = engine_.SortOrderFor(keyNone);
  TLineKeyer keyer(engine_.SortKeysFor(keyNone));
  if (keyer.NeedsRoom()) return false;
  // Built once and cleared for each file, so later groups reuse its arena.
  if (!run_) run_ = std::make_unique<TSortRun>(engine_.MaxLinesForSort, engine_.MaxMemForSort);
  run_->Clear();
  for (const TSpan& span : lines_) {
    if (span.Length > TLineKeyer::kMaxLineLength) return false;
    char* text = data_.data() + span.Start;
    TLineRef line;
    keyer.Translate(text, span.Length);
    keyer.Apply(text, span.Length, line);
    if (!run_->Fits(line)) return false;
    run_->Add(line);
  }
  run_->Sort(order, false);
  out_.resize(static_cast<size_t>(run_->OutputBytes()));
  uint64_t dropped = 0;
  // With DuplicateMode set, equal lines are dropped and counted in `dropped`.
  length =
      run_->FormatLines(order, 0, run_->Count(), engine_.DuplicateMode != 0, nullptr, out_.data(), dropped);
  duplicates_ += dropped;
  // When nothing was dropped and nothing moved, the caller leaves the text or file untouched.
  changed = dropped != 0 || !InInputOrder();
  return true;
}

bool TGroupFileOrderer::SortText(std::string& text) {
  // Text larger than the sort memory is refused before it is copied.
  if (text.size() > engine_.MaxMemForSort) return false;
  TakeText(text);
  size_t length = 0;
  bool changed = false;
  if (!SortLines(length, changed)) return false;
  if (changed) text.assign(out_.data(), length);
  return true;
}

void TGroupFileOrderer::ShuffleText(std::string& text) {
  TakeText(text);
  const size_t n = lines_.size();
  // With fewer than two lines the text stays byte for byte as it was; otherwise each line ends in
  // CR LF and empty lines are gone.
  if (n < 2) return;
  std::string shuffled;
  shuffled.reserve(text.size());
  // Forward Fisher-Yates: position i takes a line drawn uniformly from those not yet placed.
  for (size_t i = 0; i < n; ++i) {
    std::swap(lines_[i], lines_[i + static_cast<size_t>(RandomBelow(n - i))]);
    shuffled.append(data_.data() + lines_[i].Start, lines_[i].Length).append("\r\n", 2);
  }
  text.swap(shuffled);
}

// When the file is too large to read, or its lines do not fit one run, the external sort takes
// over.
bool TGroupFileOrderer::Sort(const TFileName& file) {
  if (ReadSmall(file, engine_.MaxMemForSort)) {
    size_t length = 0;
    bool changed = false;
    if (SortLines(length, changed)) {
      if (changed) ReplaceWith(file, out_.data(), length);
      return true;
    }
  }
  // Too large for one run in memory: the external sort, in place.
  const bool done = engine_.SortFileBy(file, {}, true);
  // Sorter may be null, so duplicates are only added when it exists.
  if (engine_.Sorter) duplicates_ += engine_.Sorter->Duplicates;
  return done;
}

bool TGroupFileOrderer::Shuffle(const TFileName& file) {
  // The engine's shared output buffer is grown to at least OutBlockSize and also sets the limit
  // for the one-block path.
  std::vector<char>& buffer = engine_.OutBuffer;
  if (buffer.size() < engine_.OutBlockSize) buffer.assign(engine_.OutBlockSize, 0);
  std::vector<TFileName> blocks;
  if (ReadSmall(file, buffer.size())) {
    // Fewer than two lines leaves the file as it is.
    if (lines_.size() < 2) return true;
    // One block: shuffled straight into the work file beside the group file.
    TBlockShuffler shuffler(buffer, blocks, [&file](size_t) { return WorkNameFor(file); });
    try {
      for (const TSpan& span : lines_) shuffler.Add(data_.data() + span.Start, span.Length);
      shuffler.Flush();
    } catch (...) {
      DeleteWorkFiles(blocks);
      throw;
    }
    // The single block file lies beside the group file and is moved over it.
    if (!MoveFile(blocks.front(), file)) {
      const int error = errno ? errno : EIO;
      DeleteWorkFiles(blocks);
      RaiseOSError(error, file.string());
    }
    return true;
  }
  // Larger files go through block files in the temporary directory, which RandomizeRuns combines
  // into the group file.
  TBlockShuffler shuffler(buffer, blocks, [this](size_t count) { return engine_.TempName("Temp_", count); });
  try {
    TBlockReadRequest request;
    request.FileName = file;
    request.NoProgress = true;
    engine_.ProcessFileLinesWith(request, [&](char* text, size_t length) {
      shuffler.Add(text, length);
      return engine_.Process->Terminated();
    });
    if (!engine_.Process->Terminated()) shuffler.Flush();
  } catch (...) {
    DeleteWorkFiles(blocks);
    throw;
  }
  // After a stop the block files are deleted and the group file keeps its previous content.
  if (engine_.Process->Terminated()) {
    DeleteWorkFiles(blocks);
    return false;
  }
  return engine_.RandomizeRuns(blocks, file, true);
}

}  // namespace brenvik
