// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace brenvik {

// The seam through which every file operation that matters for the user's data goes.
// Calls follow POSIX conventions: -1 and errno on failure. Tests install a fault-injecting
// implementation ("the 3rd write fails with ENOSPC", "this rename fails").
class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t count) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Link(const char* existing, const char* newName) = 0;
  virtual int Unlink(const char* path) = 0;
};

// The plain POSIX implementation.
class TPosixFileSystem : public IFileSystem {
 public:
  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override;
  ssize_t Write(int fd, const void* data, size_t count) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Link(const char* existing, const char* newName) override;
  int Unlink(const char* path) override;
};

// The file system in use (the POSIX one unless a test installed another).
IFileSystem& FileSystem();

// Installs `fileSystem` for the lifetime of this object (tests only). Not thread-safe against
// running actions: install before starting one.
class TScopedFileSystem {
 public:
  explicit TScopedFileSystem(IFileSystem& fileSystem);
  ~TScopedFileSystem();
  TScopedFileSystem(const TScopedFileSystem&) = delete;
  TScopedFileSystem& operator=(const TScopedFileSystem&) = delete;

 private:
  IFileSystem* previous_;
};

// An open file descriptor, closed on destruction. Every failing call raises EOSError naming
// the file.
class TFileHandle {
 public:
  enum class TMode { Read, CreateTruncate, Append };

  TFileHandle() = default;
  TFileHandle(const std::filesystem::path& path, TMode mode);
  ~TFileHandle();
  TFileHandle(TFileHandle&& other) noexcept;
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Opens `path`; returns false with errno set instead of raising.
  bool TryOpen(const std::filesystem::path& path, TMode mode);
  void Open(const std::filesystem::path& path, TMode mode);
  bool IsOpen() const noexcept { return fd_ >= 0; }
  int Fd() const noexcept { return fd_; }
  const std::filesystem::path& Path() const noexcept { return path_; }

  // Reads up to `count` bytes at `offset`; returns the bytes read (0 at the end).
  size_t ReadAt(void* buffer, size_t count, uint64_t offset) const;
  // Reads until `count` bytes or the end of the file; returns the bytes read.
  size_t ReadFullAt(void* buffer, size_t count, uint64_t offset) const;
  // Writes all bytes (retrying short writes).
  void WriteAll(const void* data, size_t count);
  uint64_t Size() const;
  void Sync();
  // Closes and reports a failing close (a deferred write error).
  void Close();

 private:
  void CloseQuietly() noexcept;

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace brenvik
