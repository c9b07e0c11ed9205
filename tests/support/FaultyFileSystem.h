// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/FileSystem.h"

namespace brenvik::test {

// A POSIX file system that fails chosen calls: "the 3rd write to a file whose name contains
// 'out' fails with ENOSPC", "renames onto 'list.txt' fail with EXDEV". Install it with
// TScopedFileSystem. Thread-safe.
class TFaultyFileSystem : public TPosixFileSystem {
 public:
  enum class TOp { Open, Write, Fsync, Rename, Link, Unlink, Read };

  // The `nth` matching call (1-based; 0 = every one from then on) of `op` on a name containing
  // `nameContains` fails with `error`. For Rename and Link the name is the destination.
  void Fail(TOp op, std::string nameContains, int nth, int error);
  // Number of calls of `op` seen for names containing `nameContains`.
  int Calls(TOp op, const std::string& nameContains) const;

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override;
  ssize_t Write(int fd, const void* data, size_t count) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Link(const char* existing, const char* newName) override;
  int Unlink(const char* path) override;

 private:
  struct TRule {
    TOp op;
    std::string nameContains;
    int nth;
    int error;
    int seen = 0;
  };
  // Returns the errno to fail with, or 0 to let the call through.
  int Check(TOp op, const std::string& name);
  std::string NameOf(int fd) const;

  mutable std::mutex lock_;
  std::vector<TRule> rules_;
  std::vector<std::pair<TOp, std::string>> log_;
  std::map<int, std::string> names_;
};

}  // namespace brenvik::test
