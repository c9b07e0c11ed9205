// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "engine/runtime/Errors.h"

namespace brenvik {

// Retries while a signal interrupts the call (EINTR) and adds O_CLOEXEC so the descriptor is not
// inherited by programs started with exec; any other failure returns -1 with errno.
int TPosixFileSystem::Open(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// pread reads at `offset` without moving the descriptor's file offset; interrupted calls are
// retried, and short reads are returned as they are.
ssize_t TPosixFileSystem::ReadAt(int fd, void* buffer, size_t count, off_t offset) {
  ssize_t n;
  do n = ::pread(fd, buffer, count, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

// A short count is returned unchanged; TFileHandle::WriteAll loops over the rest.
ssize_t TPosixFileSystem::Write(int fd, const void* data, size_t count) {
  ssize_t n;
  do n = ::write(fd, data, count);
  while (n < 0 && errno == EINTR);
  return n;
}

int TPosixFileSystem::Fsync(int fd) {
  return ::fsync(fd);
}
// Not retried on EINTR; TFileHandle::Close does not report that case.
int TPosixFileSystem::Close(int fd) {
  return ::close(fd);
}
int TPosixFileSystem::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int TPosixFileSystem::Link(const char* existing, const char* newName) {
  return ::link(existing, newName);
}
int TPosixFileSystem::Unlink(const char* path) {
  return ::unlink(path);
}

namespace {
TPosixFileSystem posixFileSystem;
// Atomic so FileSystem() on any thread sees the implementation a TScopedFileSystem installed.
std::atomic<IFileSystem*> currentFileSystem{&posixFileSystem};
}  // namespace

IFileSystem& FileSystem() {
  return *currentFileSystem.load(std::memory_order_acquire);
}

// Keeping the replaced pointer lets nested scopes restore in reverse order.
TScopedFileSystem::TScopedFileSystem(IFileSystem& fileSystem)
    : previous_(currentFileSystem.exchange(&fileSystem)) {}

TScopedFileSystem::~TScopedFileSystem() {
  currentFileSystem.store(previous_);
}

TFileHandle::TFileHandle(const std::filesystem::path& path, TMode mode) {
  Open(path, mode);
}

TFileHandle::~TFileHandle() {
  CloseQuietly();
}

// The source is left with -1, so its destructor closes nothing.
TFileHandle::TFileHandle(TFileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool TFileHandle::TryOpen(const std::filesystem::path& path, TMode mode) {
  CloseQuietly();
  int flags = O_RDONLY;
  if (mode == TMode::CreateTruncate) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == TMode::Append) flags = O_WRONLY | O_CREAT | O_APPEND;
  // 0666 is used only with O_CREAT and is reduced by the process umask.
  const int fd = FileSystem().Open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  if (mode == TMode::Read) {
    // A directory opens for reading but cannot be read as a list.
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      FileSystem().Close(fd);
      // Set after Close, so the value Close left in errno does not replace it; Open then raises
      // EISDIR for the path.
      errno = EISDIR;
      return false;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void TFileHandle::Open(const std::filesystem::path& path, TMode mode) {
  if (!TryOpen(path, mode)) RaiseOSError(errno, path.string());
}

size_t TFileHandle::ReadAt(void* buffer, size_t count, uint64_t offset) const {
  const ssize_t n = FileSystem().ReadAt(fd_, buffer, count, static_cast<off_t>(offset));
  if (n < 0) RaiseOSError(errno, path_.string());
  return static_cast<size_t>(n);
}

// Loops over short reads; for example, count 100 at offset 500 that gets 60 bytes asks next for 40
// at 560, and stops early only when a read returns 0 at the end of the file.
size_t TFileHandle::ReadFullAt(void* buffer, size_t count, uint64_t offset) const {
  size_t done = 0;
  while (done < count) {
    const size_t n = ReadAt(static_cast<char*>(buffer) + done, count - done, offset + done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TFileHandle::WriteAll(const void* data, size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = FileSystem().Write(fd_, bytes, count);
    if (n < 0) RaiseOSError(errno, path_.string());
    // Without this, a write returning 0 would make the loop spin forever.
    if (n == 0) RaiseOSError(EIO, path_.string());
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

uint64_t TFileHandle::Size() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) RaiseOSError(errno, path_.string());
  return static_cast<uint64_t>(info.st_size);
}

void TFileHandle::Sync() {
  if (FileSystem().Fsync(fd_) != 0) RaiseOSError(errno, path_.string());
}

void TFileHandle::Close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  // fd_ is cleared first, so the handle counts as closed even when this raises.
  if (FileSystem().Close(fd) != 0 && errno != EINTR) RaiseOSError(errno, path_.string());
}

// Used by the destructor and both kinds of reopening; close errors are dropped.
void TFileHandle::CloseQuietly() noexcept {
  if (fd_ >= 0) FileSystem().Close(std::exchange(fd_, -1));
}

}  // namespace brenvik
