// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EngineOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace brenvik {

namespace fs = std::filesystem;

namespace {

// A directory we may create entries in.
bool IsWritableDirectory(const TFileName& dir) {
  // Creating entries needs both write and search permission on the directory, hence W_OK | X_OK; a
  // path that exists but is not a directory fails.
  struct stat info;
  return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// `dir` is a writable directory, or does not exist and can be created below its nearest
// existing ancestor.
bool IsUsableDirectory(const TFileName& dir) {
  struct stat info;
  if (::stat(dir.c_str(), &info) == 0) return IsWritableDirectory(dir);
  // Walks upwards until the first ancestor that exists, which then decides. Any stat error other
  // than ENOENT (such as EACCES or ENOTDIR), or reaching the root, where parent_path() returns the
  // path itself, gives false.
  for (TFileName ancestor = dir.parent_path();; ancestor = ancestor.parent_path()) {
    if (::stat(ancestor.c_str(), &info) == 0) return IsWritableDirectory(ancestor);
    if (errno != ENOENT || ancestor == ancestor.parent_path()) return false;
  }
}

// An unset, empty or relative value gives an empty path, so callers fall through to their next
// choice.
TFileName AbsoluteEnvDir(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return {};
  TFileName dir(value);
  return dir.is_absolute() ? dir : TFileName();
}

}  // namespace

TSortLimits AutoDetectSortLimits(uint64_t physicalBytes) noexcept {
  // Example: 24 GiB saturates to 4294967295 bytes, which is 4194303 KiB, at least 1,000,000, so
  // 4,000,000 lines and 80,000,000 bytes.
  const uint64_t kib = std::min<uint64_t>(physicalBytes, 0xFFFFFFFFu) / 1024;
  int64_t lines = 2000000;
  if (kib >= 1000000)
    lines = 4000000;
  else if (kib < 500000)
    lines = 1000000;
  return {lines, lines * 20};
}

uint64_t PhysicalMemoryBytes() noexcept {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when the value is unavailable.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

TFileName UserCacheDir() {
  if (auto dir = AbsoluteEnvDir("XDG_CACHE_HOME"); !dir.empty()) return dir / "Brenvik";
  if (auto home = AbsoluteEnvDir("HOME"); !home.empty()) return home / ".cache" / "Brenvik";
  return {};
}

TFileName ResolveTempDir(std::string_view text) {
  std::string path(text.empty() ? TEngineOptions::kDefaultTempDirectory : text);
  // Only the separator after the leading dot is turned round; backslashes later in the text stay
  // as they are.
  if (path.size() >= 2 && path[0] == '.' && path[1] == '\\') path[1] = '/';
  const TFileName given(path);
  if (given.is_absolute()) return given;
  const TFileName inProgramDir = (ProgramDir() / given).lexically_normal();
  // A relative text not starting with '.' resolves in the program directory even when that place
  // is unusable; path is never empty here because the default replaces an empty text.
  if (path.front() != '.' || IsUsableDirectory(inProgramDir)) return inProgramDir;
  const TFileName cache = UserCacheDir();
  if (cache.empty()) return inProgramDir;
  TFileName relative = given.lexically_normal();
  // "./TEMP" normalises to "TEMP". A bare "." or a text climbing out with ".." would not lie
  // inside the cache directory, so "TEMP" is used instead.
  if (relative.empty() || relative == "." || *relative.begin() == "..") relative = "TEMP";
  return cache / relative;
}

}  // namespace brenvik
