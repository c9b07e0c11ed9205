// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/FileOps.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/io/FileSystem.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

namespace fs = std::filesystem;

bool FileExists(const TFileName& name) {
  struct stat info;
  // stat follows links; a directory, a missing path or any stat failure all give false.
  return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const TFileName& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(const TFileName& name) noexcept {
  return FileSystem().Unlink(name.c_str()) == 0;
}

bool MoveFile(const TFileName& from, const TFileName& to) noexcept {
  return FileSystem().Rename(from.c_str(), to.c_str()) == 0;
}

bool ForceDirectories(const TFileName& dir) {
  // An empty path throws instead of returning false.
  if (dir.empty()) throw EBrenvikError("Unable to create directory");
  std::error_code error;
  if (DirectoryExists(dir)) return true;
  fs::create_directories(dir, error);
  // The directory is checked again after creation, so a reported success means the directory is
  // actually there.
  return !error && DirectoryExists(dir);
}

// Only a dot after the last slash starts an extension, so "dir.v1/file" with ".txt" gives
// "dir.v1/file.txt" and "a/b.tar.gz" with ".zip" gives "a/b.tar.zip"; `ext` must bring its own
// dot.
TFileName ChangeExt(const TFileName& name, std::string_view ext) {
  const std::string& text = name.native();
  const auto slash = text.rfind('/');
  const auto dot = text.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string result = hasExt ? text.substr(0, dot) : text;
  result.append(ext);
  return TFileName(result);
}

TFileName ExtractDir(const TFileName& name) {
  return name.parent_path();
}

uint64_t FileSize(const TFileName& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) RaiseOSError(errno, name.string());
  return static_cast<uint64_t>(info.st_size);
}

namespace {

// Masks are separated by commas or semicolons, trimmed of spaces, and empty ones are dropped:
// "*.txt; ;*.csv" gives {"*.txt", "*.csv"}, while an empty string gives no masks at all, so
// DirectorySize then counts no file.
std::vector<std::string> SplitMasks(std::string_view masks) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start <= masks.size()) {
    size_t end = masks.find_first_of(",;", start);
    if (end == std::string_view::npos) end = masks.size();
    std::string_view mask = masks.substr(start, end - start);
    while (!mask.empty() && mask.front() == ' ') mask.remove_prefix(1);
    while (!mask.empty() && mask.back() == ' ') mask.remove_suffix(1);
    if (!mask.empty()) result.emplace_back(mask);
    start = end + 1;
  }
  return result;
}

bool MatchesAny(const std::vector<std::string>& masks, const std::string& fileName) {
  for (const auto& mask : masks)
    if (::fnmatch(mask.c_str(), fileName.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

}  // namespace

uint64_t DirectorySize(const TFileName& dir, std::string_view masks, bool recurse) {
  const auto maskList = SplitMasks(masks);
  uint64_t total = 0;
  std::error_code error;
  // An error opening or advancing the listing ends the loop quietly and returns the total so far,
  // so a missing directory gives 0.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const auto& entry = *it;
    std::error_code typeError;
    if (entry.is_directory(typeError)) {
      // A link to a directory is not followed: one pointing at a parent would count the same
      // files again at every level.
      if (recurse && !entry.is_symlink(typeError)) total += DirectorySize(entry.path(), masks, true);
    } else if (MatchesAny(maskList, entry.path().filename().string())) {
      total += entry.file_size(typeError);
    }
  }
  return total;
}

bool SameFile(const TFileName& a, const TFileName& b) {
  // Identical paths count as the same file without touching the disk; otherwise any error from
  // equivalent, such as a missing file, gives false.
  if (a == b) return true;
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

bool HasExtension(const TFileName& name, std::string_view ext) {
  const std::string actual = name.extension().string();
  // The extension is compared with its dot, and case is folded for ASCII letters only, so ".TXT"
  // matches ".txt".
  if (actual.size() != ext.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    if (lower(actual[i]) != lower(ext[i])) return false;
  }
  return true;
}

TFileName ProgramDir() {
  // A non-empty BRENVIK_PROGRAM_DIR wins, then the executable's directory from /proc/self/exe, and
  // the current directory when that link cannot be read.
  if (const char* dir = std::getenv("BRENVIK_PROGRAM_DIR"); dir && *dir) return TFileName(dir);
  std::error_code error;
  const auto exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : exe.parent_path();
}

uint64_t CurrentThreadId() noexcept {
  // The kernel's thread id from the gettid system call.
  return static_cast<uint64_t>(::syscall(SYS_gettid));
}

}  // namespace brenvik
