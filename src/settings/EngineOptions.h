// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/FileOps.h"

namespace brenvik {

// The global options every action reads, as the user stored them in the Options dialog.
// Defaults are the values of a first run. Numbers are as typed (block sizes in units of 64 KiB).
struct TEngineOptions {
  static constexpr std::string_view kDefaultTempDirectory = "./TEMP";
  static constexpr int kBlockUnit = 65536;
  // The longest line the line assembly hands on.
  static constexpr int kMaxLineLengthLimit = 2048;
  // Block sizes above this many units (2 GiB) are refused: the buffers are allocated whole.
  static constexpr int kMaxBlockUnits = 32767;

  std::string TempDirectory{kDefaultTempDirectory};
  int ReadBlockSize = 100;
  int OutBlockSize = 100;
  int MaxLineLength = kMaxLineLengthLimit;
  // Persisted but always off: the in-buffer sort mode it would select does not exist.
  bool QuickSort = false;
  int64_t MaxLinesForSort = 400000;
  int64_t MaxMemForSort = 8000000;
  bool AutoDetectMemory = true;
  int LinesPerPage = 25;
  bool DisplayDirSize = false;
  bool IncludeSubDirs = true;
  std::string FileMasks = "*.*";
  bool SkipUsedFiles = false;
  bool RemoveBackupFiles = false;
  bool KeepHeaders = false;
  bool ExtractFromArchives = false;
  std::string ArchiveMasks = "*.txt;*.csv";
  bool ExtractFromXLSX = false;
  bool ExtractFromXLS = false;

  size_t ReadBlockBytes() const noexcept { return static_cast<size_t>(ReadBlockSize) * kBlockUnit; }
  size_t OutBlockBytes() const noexcept { return static_cast<size_t>(OutBlockSize) * kBlockUnit; }
};

// Sort limits computed from the physical memory.
struct TSortLimits {
  int64_t MaxLinesForSort;
  int64_t MaxMemForSort;
};

// With P = the physical memory in KiB: 4,000,000 lines when P >= 1,000,000, 1,000,000 when
// P < 500,000, else 2,000,000; the memory limit is 20 bytes per line. The byte count is
// saturated at 4 GiB - 1 before dividing, so larger machines get the largest limits (a plain
// 32-bit count would wrap: 24 GiB would read as 0).
TSortLimits AutoDetectSortLimits(uint64_t physicalBytes) noexcept;

// The machine's physical memory in bytes (sysconf), 0 when unknown.
uint64_t PhysicalMemoryBytes() noexcept;

// The directory a Temp Directory text stands for:
// - an absolute path is taken as it is;
// - a text starting with "." (".\" counts as "./") lies in the program's directory; when that
//   place is not usable (neither a writable directory nor creatable in a writable directory,
//   e.g. a program under /usr), the same relative path under $XDG_CACHE_HOME/Brenvik (default
//   ~/.cache/Brenvik) is used instead, never /tmp;
// - any other relative text is taken relative to the program's directory.
// An empty text gives the default. Nothing is created.
TFileName ResolveTempDir(std::string_view text);

// The user's per-user cache directory for the program: $XDG_CACHE_HOME/Brenvik, or
// ~/.cache/Brenvik. Empty when neither variable gives an absolute path.
TFileName UserCacheDir();

}  // namespace brenvik
