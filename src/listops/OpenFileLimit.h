// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace brenvik {

// Raises the process's soft limit of open files as far as the hard limit allows (the system's
// per-process maximum when the hard limit is unlimited) and returns the soft limit in effect.
// Failure to raise is not an error: the limit in effect is returned.
size_t RaiseOpenFileLimit() noexcept;

// Number of files the process has open now.
size_t OpenFileCount() noexcept;

// How many group files one action may keep open under `limit`: what is left after the files
// open now and a reserve for the reader, the sorter and the rest of the program; at least 1.
size_t GroupFileBudget(size_t limit) noexcept;

}  // namespace brenvik
