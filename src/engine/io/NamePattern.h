// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// Formats a local date-time with the date-format letters users write in names: yyyy year,
// yy two-digit year, mm month (minutes right after hh), dd day, hh hour, nn minute, ss second;
// other characters are copied.
std::string FormatDateTime(std::string_view format, std::chrono::system_clock::time_point time);

// Replaces every %%date%% or %%date:<format>%% (the word in any case) by the date-time in that
// format ("yyyy_mm_dd" when none is given). Other %%...%% pairs, an unpaired %% and the rest of
// the text stay unchanged.
std::string ExpandNamePattern(std::string_view text, std::chrono::system_clock::time_point time);

// Reads a word list: a ".flt" file (extension compared without regard to case) is binary: a
// 16-bit little-endian count, then entries of a length byte and that many bytes; reading stops
// at the end of the file; empty entries add nothing. Any other file is text, one entry per
// line. Raises EOSError when the file cannot be read.
std::vector<std::string> LoadListFile(const std::string& fileName);
// The entries of a word list's bytes, read as ".flt" (`flt`) or as text (see LoadListFile).
std::vector<std::string> DecodeListFile(std::string_view bytes, bool flt);

}  // namespace brenvik
