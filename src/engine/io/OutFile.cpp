// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/OutFile.h"

#include <cerrno>
#include <cstring>

#include "engine/runtime/Errors.h"
#include "engine/runtime/MaybeLock.h"

namespace brenvik {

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
  errno = 0;
  if (!dir.empty() && !ForceDirectories(dir)) RaiseOSError(errno ? errno : ENOENT, dir.string());
  file_.Open(fileName, append ? TFileHandle::TMode::Append : TFileHandle::TMode::CreateTruncate);
  fileName_ = fileName;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kCapacity + 1);
  length_ = 0;
  bytesWritten_ = 0;
}

void TOutFile::WriteLine(std::string_view text) {
  TMaybeLock guard(lock_);
  RequireOpen();
  const size_t n = text.size();
  bytesWritten_ += n + 2;
  if (kCapacity < length_ + n + 2) FlushUnlocked();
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
  RequireOpen();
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
    file_ = TFileHandle();
    throw;
  }
  file_.Close();
}

void TOutFile::RequireOpen() const {
  // Buffering lines for a file that is not open would lose them without a word.
  if (!file_.IsOpen()) RaiseOSError(EBADF, fileName_.string());
}

bool TOutFile::RenameTo(const TFileName& newName) {
  TMaybeLock guard(lock_);
  if (newName == fileName_) return true;
  // rename() replaces an existing `newName` in one step; deleting it first would lose it
  // when the move then fails.
  if (!MoveFile(fileName_, newName)) return false;
  fileName_ = newName;
  return true;
}

}  // namespace brenvik
