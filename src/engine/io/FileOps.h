// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brenvik {

using TFileName = std::filesystem::path;

bool FileExists(const TFileName& name);
bool DirectoryExists(const TFileName& name);
// Both report success only; they never raise (callers decide what a failure means).
bool DeleteFile(const TFileName& name) noexcept;
bool MoveFile(const TFileName& from, const TFileName& to) noexcept;
// Creates every missing level. An empty name raises "Unable to create directory"; a failure
// to create returns false.
bool ForceDirectories(const TFileName& dir);
// Replaces the text from the last "." after the last "/" by `ext` ("." included), or appends
// `ext` when the last component has no ".".
TFileName ChangeExt(const TFileName& name, std::string_view ext);
TFileName ExtractDir(const TFileName& name);
// Raises the operating-system error when the file cannot be examined.
uint64_t FileSize(const TFileName& name);
// Sum of the sizes of files matching one of `masks` (separated by "," or ";", shell wildcards,
// compared without regard to case), visiting subdirectories when `recurse` is set.
uint64_t DirectorySize(const TFileName& dir, std::string_view masks, bool recurse);
// True when both names denote the same existing file, or are the same text.
bool SameFile(const TFileName& a, const TFileName& b);
// Extensions (".csv", ".xls") compare without regard to case; names do not.
bool HasExtension(const TFileName& name, std::string_view ext);

// The directory the program lives in: $BRENVIK_PROGRAM_DIR when set (tests), else the
// directory of /proc/self/exe.
TFileName ProgramDir();
// The decimal id of the calling operating-system thread; part of every work-file name.
uint64_t CurrentThreadId() noexcept;

}  // namespace brenvik
