// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutFile.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/Errors.h"

namespace brenvik {

namespace {
// Takes the writer's lock only when it has one.
class TMaybeLock {
 public:
  explicit TMaybeLock(const std::unique_ptr<std::mutex>& lock) {
    // A writer built without sharing has no mutex and takes no lock.
    if (lock) guard_.emplace(*lock);
  }

 private:
  std::optional<std::lock_guard<std::mutex>> guard_;
};
}  // namespace

TOutFile::TOutFile(bool shared) {
  if (shared) lock_ = std::make_unique<std::mutex>();
}

TOutFile::~TOutFile() {
  try {
    CloseUnlocked();
  } catch (...) {
    // A destructor cannot report; callers that care close explicitly.
  }
}

void TOutFile::Open(const TFileName& fileName, bool shareRead, bool append) {
  TMaybeLock guard(lock_);
  CloseUnlocked();
  const auto dir = fileName.parent_path();
  // When the failed creation left errno at 0, ENOENT is reported instead, so the error always
  // carries a code.
  if (!dir.empty() && !ForceDirectories(dir)) RaiseOSError(errno ? errno : ENOENT, dir.string());
  file_.Open(fileName, append ? TFileHandle::TMode::Append : TFileHandle::TMode::CreateTruncate);
  fileName_ = fileName;
  // The buffer is allocated on the first Open and reused by later ones, while the counters restart
  // for each file.
  if (!buffer_) buffer_ = std::make_unique<char[]>(kCapacity + 1);
  length_ = 0;
  bytesWritten_ = 0;
}

void TOutFile::WriteLine(std::string_view text) {
  TMaybeLock guard(lock_);
  const size_t n = text.size();
  // Counts the text and its "\r\n" even when the text bypasses the buffer.
  bytesWritten_ += n + 2;
  if (kCapacity < length_ + n + 2) FlushUnlocked();
  // A line at least as long as the buffer is written straight to the file. The buffer is empty
  // here (flushed above, or already empty), so the order holds. Its "\r\n" is left in the buffer
  // for the next flush.
  if (n + 2 >= kCapacity) {
    file_.WriteAll(text.data(), n);
    buffer_[0] = '\r';
    buffer_[1] = '\n';
    length_ = 2;
    return;
  }
  std::memcpy(buffer_.get() + length_, text.data(), n);
  buffer_[length_ + n] = '\r';
  buffer_[length_ + n + 1] = '\n';
  length_ += n + 2;
}

void TOutFile::WriteBlock(const char* data, size_t length) {
  TMaybeLock guard(lock_);
  // Buffered lines go out first, so the block lands after them.
  FlushUnlocked();
  file_.WriteAll(data, length);
  bytesWritten_ += length;
}

void TOutFile::Flush() {
  TMaybeLock guard(lock_);
  FlushUnlocked();
}

void TOutFile::FlushUnlocked() {
  if (length_ == 0) return;
  const size_t n = length_;
  length_ = 0;  // a failed write is not retried from the destructor
  file_.WriteAll(buffer_.get(), n);
}

void TOutFile::Close() {
  TMaybeLock guard(lock_);
  CloseUnlocked();
}

void TOutFile::CloseUnlocked() {
  if (!file_.IsOpen()) return;
  try {
    FlushUnlocked();
  } catch (...) {
    // Leaves file_ not open, so the destructor and any later Close return at once instead of
    // repeating the failed flush.
    file_ = TFileHandle();
    throw;
  }
  file_.Close();
}

bool TOutFile::RenameTo(const TFileName& newName) {
  TMaybeLock guard(lock_);
  // Any file already at newName is deleted first; when the move fails, fileName_ keeps the old
  // name.
  DeleteFile(newName);
  if (!MoveFile(fileName_, newName)) return false;
  fileName_ = newName;
  return true;
}

}  // namespace brenvik
