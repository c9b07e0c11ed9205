// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FaultyFileSystem.h"

namespace brenvik::test {

// Rules are checked in the order added; several rules may match the same call.
void TFaultyFileSystem::Fail(TOp op, std::string nameContains, int nth, int error) {
  std::lock_guard guard(lock_);
  rules_.push_back({op, std::move(nameContains), nth, error});
}

int TFaultyFileSystem::Calls(TOp op, const std::string& nameContains) const {
  std::lock_guard guard(lock_);
  int count = 0;
  // Counts from the log, which holds every checked call, failed ones included.
  for (const auto& [loggedOp, name] : log_)
    if (loggedOp == op && name.find(nameContains) != std::string::npos) ++count;
  return count;
}

// The call is logged before the rules are applied. Each matching rule counts it until one fires,
// and later rules do not see it. With nth 3 the first two calls pass, the third fails and the
// fourth passes again (seen 4); nth 0 fails every match.
int TFaultyFileSystem::Check(TOp op, const std::string& name) {
  std::lock_guard guard(lock_);
  log_.emplace_back(op, name);
  for (auto& rule : rules_) {
    if (rule.op != op || name.find(rule.nameContains) == std::string::npos) continue;
    ++rule.seen;
    if (rule.nth == 0 || rule.seen == rule.nth) return rule.error;
  }
  return 0;
}

// An unknown descriptor gives an empty name, which a rule with an empty filter still matches.
std::string TFaultyFileSystem::NameOf(int fd) const {
  std::lock_guard guard(lock_);
  const auto it = names_.find(fd);
  return it == names_.end() ? std::string() : it->second;
}

int TFaultyFileSystem::Open(const char* path, int flags, mode_t mode) {
  // A refused open never reaches the real file system, so no descriptor or name is recorded.
  if (const int error = Check(TOp::Open, path)) {
    errno = error;
    return -1;
  }
  const int fd = TPosixFileSystem::Open(path, flags, mode);
  if (fd >= 0) {
    std::lock_guard guard(lock_);
    // Later reads, writes and fsyncs on this descriptor are matched by this path.
    names_[fd] = path;
  }
  return fd;
}

ssize_t TFaultyFileSystem::ReadAt(int fd, void* buffer, size_t count, off_t offset) {
  if (const int error = Check(TOp::Read, NameOf(fd))) {
    errno = error;
    return -1;
  }
  return TPosixFileSystem::ReadAt(fd, buffer, count, offset);
}

ssize_t TFaultyFileSystem::Write(int fd, const void* data, size_t count) {
  if (const int error = Check(TOp::Write, NameOf(fd))) {
    errno = error;
    return -1;
  }
  return TPosixFileSystem::Write(fd, data, count);
}

int TFaultyFileSystem::Fsync(int fd) {
  if (const int error = Check(TOp::Fsync, NameOf(fd))) {
    errno = error;
    return -1;
  }
  return TPosixFileSystem::Fsync(fd);
}

// Close is never failed; dropping the name keeps a reused descriptor number from matching its old
// path.
int TFaultyFileSystem::Close(int fd) {
  {
    std::lock_guard guard(lock_);
    names_.erase(fd);
  }
  return TPosixFileSystem::Close(fd);
}

int TFaultyFileSystem::Rename(const char* from, const char* to) {
  // Matched by the destination name, as Fail documents.
  if (const int error = Check(TOp::Rename, to)) {
    errno = error;
    return -1;
  }
  return TPosixFileSystem::Rename(from, to);
}

int TFaultyFileSystem::Link(const char* existing, const char* newName) {
  if (const int error = Check(TOp::Link, newName)) {
    errno = error;
    return -1;
  }
  return TPosixFileSystem::Link(existing, newName);
}

int TFaultyFileSystem::Unlink(const char* path) {
  if (const int error = Check(TOp::Unlink, path)) {
    errno = error;
    return -1;
  }
  return TPosixFileSystem::Unlink(path);
}

}  // namespace brenvik::test
