// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/io/FileOps.h"

namespace brenvik {

class TMailListUtils;

// Archive kinds Extract And Clean recognises by a file's extension.
enum class TArchiveKind { None, Zip, SelfExtractingZip, Tar, Gzip, TarGz, Cab, Bzip2, TarBz2 };

// The kind an extension announces (".zip", ".jar", ".exe", ".tar", ".gz", ".tgz", ".cab",
// ".bz2", ".tbz", any letter case); None for any other.
TArchiveKind ArchiveKindByExtension(const TFileName& file);

// Whether `file` really holds an archive of `expected` (for ".gz"/".tgz" any gzip stream, for
// ".bz2"/".tbz" any bzip2 stream): the archive reader must accept its first entry. Returns the
// kind or None; never raises for unreadable content.
TArchiveKind VerifyArchive(const TFileName& file, TArchiveKind expected);

// Whether the first 8 bytes of `file` are the OLE2 compound-file signature. A shorter file
// fails; a file that cannot be opened fails and `error` receives the reason.
bool HasOle2Signature(const TFileName& file, std::string& error);

// Scans every member of `file` whose name matches one of `masks` ("*.txt;*.csv"; '*' and '?',
// no letter case) through the streaming scanner; the file-name column reads "archive/member".
// Logs "<title>: <text>\r\nExtracting..." with `text`'s "%s" replaced by the file. A damaged
// archive is logged and ends the file, never the run.
void ExtractFromArchive(TMailListUtils& engine, const std::string& title, const TFileName& file,
                        const std::string& masks, const std::string& text);

// Scans every stored text cell of an XLS workbook, sheet by sheet, each cell on its own. A
// workbook the reader refuses is logged and skipped.
void ExtractFromSpreadsheet(TMailListUtils& engine, const std::string& title, const TFileName& file,
                            const std::string& stageText);

// Whether `name` matches the wildcard `mask` ('*' any run, '?' one character), ASCII letters
// compared without case.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace brenvik
