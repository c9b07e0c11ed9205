// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

// A list of text lines held as UTF-8, without line ends.
using TLines = std::vector<std::string>;

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text) noexcept;

// Appends the UTF-8 form of the Windows-1252 character `byte`. The five bytes that code page
// leaves undefined (81 8D 8F 90 9D) map to the C1 control of the same value.
void AppendCp1252AsUtf8(unsigned char byte, std::string& out);

// The text of a whole file as UTF-8: a byte-order mark selects UTF-16 LE (FF FE), UTF-16 BE
// (FE FF) or UTF-8 (EF BB BF) and is dropped; the other bytes (after a UTF-8 mark too) are
// taken as UTF-8 when they are valid UTF-8, else as Windows-1252. The result is valid UTF-8.
std::string DecodeTextBytes(std::string_view bytes);

// Splits `text` at CR LF, CR and LF; a final line break adds no empty line, so "" gives no
// lines and "a\r\n" gives one.
TLines TextToLines(std::string_view text);

// Each line followed by CR LF, as UTF-16 little-endian with a byte-order mark. Bytes of a line
// that are not valid UTF-8 are taken as Windows-1252 characters.
std::string EncodeUtf16LeLines(const TLines& lines);

// Reads the text file `name` into `lines` (see DecodeTextBytes, TextToLines). Returns false when
// the file does not exist; raises EOSError when it exists but cannot be read.
bool LoadTextLines(const TFileName& name, TLines& lines);

// Writes `lines` as UTF-16 LE text (see EncodeUtf16LeLines) to `name` for the user's eyes only:
// the content goes to a work file of mode 0600 beside `name` that then replaces `name` in one
// atomic rename, so a crash or a full disk leaves either the old or the new file, never a
// truncated one. A symbolic link at `name` is kept: the file it points to is replaced. Missing
// directory levels are created. Raises EOSError on failure; the previous file is then intact.
void SaveTextLinesPrivately(const TFileName& name, const TLines& lines);

// The same for raw bytes.
void SaveFilePrivately(const TFileName& name, std::string_view bytes);

}  // namespace brenvik
