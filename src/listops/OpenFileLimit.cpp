// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/OpenFileLimit.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace brenvik {

namespace {

// Files kept free for whatever else opens files while the groups are written (input reader,
// output spool, libraries, the user-interface thread).
constexpr size_t kReserve = 16;

rlim_t SystemMaximum() noexcept {
  std::ifstream in("/proc/sys/fs/nr_open");
  unsigned long long value = 0;
  if (in >> value && value > 0) return static_cast<rlim_t>(value);
  return 1048576;
}

}  // namespace

size_t RaiseOpenFileLimit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? SystemMaximum() : limit.rlim_max;
  if (wanted > limit.rlim_cur) {
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? static_cast<size_t>(SystemMaximum())
                                         : static_cast<size_t>(limit.rlim_cur);
}

size_t OpenFileCount() noexcept {
  std::error_code error;
  size_t count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error))
    ++count;
  return count;
}

size_t GroupFileBudget(size_t limit) noexcept {
  const size_t used = OpenFileCount() + kReserve;
  return limit > used ? limit - used : 1;
}

}  // namespace brenvik
