// SPDX-License-Identifier: GPL-3.0-or-later
// The non-text sources of Extract And Clean: archive members (libarchive) and XLS workbooks
// (FreeXL). Both stream into the scanners; nothing is stored whole.
#include "cleaning/actions/CleanSources.h"

#include <archive.h>
#include <archive_entry.h>
#include <freexl.h>

#include <array>
#include <memory>

#include "cleaning/AddressEmitter.h"
#include "cleaning/EmailScanStream.h"
#include "cleaning/EmailStringScanner.h"
#include "engine/MailListUtils.h"
#include "engine/io/FileSystem.h"
#include "engine/runtime/Errors.h"
#include "engine/text/AsciiCase.h"

namespace brenvik {

namespace {

// The reader is freed on every return path, including the null return of OpenArchive.
struct TArchiveDeleter {
  void operator()(archive* a) const noexcept { archive_read_free(a); }
};
using TArchivePtr = std::unique_ptr<archive, TArchiveDeleter>;

// These are the kinds whose content libarchive reads through a decompression filter.
bool Compressed(TArchiveKind kind) {
  return kind == TArchiveKind::Gzip || kind == TArchiveKind::TarGz || kind == TArchiveKind::Bzip2 ||
         kind == TArchiveKind::TarBz2;
}

// A reader for `kind`: every format libarchive knows, or for a compressed kind a TAR or the raw
// format (the decompressed stream as one member).
TArchivePtr OpenArchive(const TFileName& file, TArchiveKind kind) {
  TArchivePtr a(archive_read_new());
  if (!a) throw EBrenvikError("Out of memory.");
  archive_read_support_filter_all(a.get());
  if (Compressed(kind)) {
    // A compressed file is a TAR or a single file; text-based formats (mtree) would otherwise
    // claim a compressed text file.
    archive_read_support_format_tar(a.get());
    archive_read_support_format_raw(a.get());
  } else {
    archive_read_support_format_all(a.get());
  }
  // On failure the reader is freed by the deleter. Callers take a null result as "not an archive".
  if (archive_read_open_filename(a.get(), file.c_str(), 65536) != ARCHIVE_OK) return nullptr;
  return a;
}

// Only the gzip and bzip2 kinds check the detected filter, so for example a ".gz" file holding
// bzip2 data is rejected. The other kinds accept any filter.
bool CompressionMatches(archive* a, TArchiveKind kind) {
  const int filter = archive_filter_code(a, 0);
  if (kind == TArchiveKind::Gzip || kind == TArchiveKind::TarGz) return filter == ARCHIVE_FILTER_GZIP;
  if (kind == TArchiveKind::Bzip2 || kind == TArchiveKind::TarBz2) return filter == ARCHIVE_FILTER_BZIP2;
  return true;
}

std::string ArchiveError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

// The list is split at ';' or ',', and blanks around each mask are removed. For example, "*.txt;
// *.csv" tries "*.txt" and then "*.csv". Empty entries are skipped, and an empty list matches no
// name.
bool MatchesAnyMask(std::string_view name, std::string_view masks) {
  while (!masks.empty()) {
    const size_t end = masks.find_first_of(";,");
    std::string_view mask = masks.substr(0, end);
    while (!mask.empty() && mask.front() == ' ') mask.remove_prefix(1);
    while (!mask.empty() && mask.back() == ' ') mask.remove_suffix(1);
    if (!mask.empty() && MatchesMask(name, mask)) return true;
    if (end == std::string_view::npos) break;
    masks.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

// A trace with "a.txt" against "*.t?t": the '*' records starM 0, 'a' fails against '.', and the
// backtrack lets the star take 'a'. ".txt" then matches '.', 't', '?', 't' in turn, and m reaches
// the mask end, so the result is true.
bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one backtrack point (the last '*').
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || FoldCaseAscii(static_cast<unsigned char>(mask[m])) ==
                                                  FoldCaseAscii(static_cast<unsigned char>(name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // Only the last '*' is retried, each time swallowing one more name character.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

TArchiveKind ArchiveKindByExtension(const TFileName& file) {
  static const std::array<std::pair<const char*, TArchiveKind>, 9> kinds{
      {{".zip", TArchiveKind::Zip},
       {".jar", TArchiveKind::Zip},
       {".exe", TArchiveKind::SelfExtractingZip},
       {".tar", TArchiveKind::Tar},
       {".gz", TArchiveKind::Gzip},
       {".tgz", TArchiveKind::TarGz},
       {".cab", TArchiveKind::Cab},
       {".bz2", TArchiveKind::Bzip2},
       {".tbz", TArchiveKind::TarBz2}}};
  // The first listed extension that HasExtension accepts decides the kind.
  for (const auto& [ext, kind] : kinds)
    if (HasExtension(file, ext)) return kind;
  return TArchiveKind::None;
}

TArchiveKind VerifyArchive(const TFileName& file, TArchiveKind expected) {
  TArchivePtr a = OpenArchive(file, expected);
  if (!a) return TArchiveKind::None;
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(a.get(), &entry);
  // A warning still counts as a readable first entry. Any other failure means the file is not of
  // this kind.
  if (status != ARCHIVE_OK && status != ARCHIVE_WARN && status != ARCHIVE_EOF) return TArchiveKind::None;
  if (status == ARCHIVE_EOF && archive_format(a.get()) == 0) return TArchiveKind::None;
  if (!CompressionMatches(a.get(), expected)) return TArchiveKind::None;
  // The raw format takes anything: without a compression filter it is no archive at all.
  if (archive_format(a.get()) == ARCHIVE_FORMAT_RAW && archive_filter_count(a.get()) < 2)
    return TArchiveKind::None;
  return expected;
}

bool HasOle2Signature(const TFileName& file, std::string& error) {
  static constexpr std::array<unsigned char, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::array<unsigned char, 8> head{};
  try {
    TFileHandle handle;
    handle.Open(file, TFileHandle::TMode::Read);
    // A file shorter than 8 bytes returns false with `error` left empty, so the caller logs only
    // the bad signature.
    if (handle.ReadFullAt(head.data(), head.size(), 0) != head.size()) return false;
  } catch (const std::exception& ex) {
    // The error's first line names the operation; the reason follows.
    error = ExceptionText(ex, true);
    return false;
  }
  return head == kSignature;
}

void ExtractFromArchive(TMailListUtils& engine, const std::string& title, const TFileName& file,
                        const std::string& masks, const std::string& text) {
  TMLProcess& process = *engine.Process;
  process.Log(title + ": " + text + "\r\nExtracting...");
  const std::string archiveName = file.filename().string();
  engine.CurrentFileName = archiveName;
  const TArchiveKind kind = ArchiveKindByExtension(file);
  // A file without an archive extension (the XLSX case) is opened as Zip, which enables every
  // format.
  TArchivePtr a = OpenArchive(file, kind == TArchiveKind::None ? TArchiveKind::Zip : kind);
  if (!a) {
    process.Log(title + ": \"" + file.string() + "\": cannot be opened as an archive.");
    return;
  }
  // The translation and skip tables reach the stream only when their options are on; otherwise
  // nullptr is passed.
  const unsigned char* oem =
      engine.Recognition.AddressRules.ConvertOemToAnsi ? engine.TranslationTable.get() : nullptr;
  const bool* skip = engine.SkipCharsActive ? engine.SkipCharTable.get() : nullptr;
  // One 64 KiB buffer is reused for every member.
  std::vector<char> buffer(65536);
  archive_entry* entry = nullptr;
  while (!process.Terminated()) {
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      process.Log(title + ": \"" + file.string() + "\": " + ArchiveError(a.get()));
      break;
    }
    // Directories, links and other non-regular entries are skipped. In raw format the single entry
    // is the decompressed stream itself, so it is kept.
    if (archive_entry_filetype(entry) != AE_IFREG && archive_format(a.get()) != ARCHIVE_FORMAT_RAW) continue;
    std::string member;
    if (archive_format(a.get()) == ARCHIVE_FORMAT_RAW) {
      member = file.stem().string();  // a compressed single file: its name without ".gz"
    } else if (const char* path = archive_entry_pathname(entry)) {
      member = path;
    }
    // A member that matches no mask is passed over unread, and the next header read moves past it.
    if (!MatchesAnyMask(member, masks)) continue;
    process.Log("Extracting from \"" + member + "\"...");
    engine.CurrentFileName = archiveName + "/" + member;
    // A member of unknown size starts its stage with a total of 0.
    const int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    process.BeginStage(text + "\r\nExtracting from \"" + member + "\"...", size);
    if (process.Terminated()) break;
    TEmailScanStream stream(engine.Recognition.Emitter(), oem, skip, &process);
    bool failed = false;
    for (;;) {
      const la_ssize_t got = archive_read_data(a.get(), buffer.data(), buffer.size());
      if (got == 0) break;
      if (got < 0) {
        process.Log(title + ": \"" + file.string() + "/" + member + "\": " + ArchiveError(a.get()));
        // Only ARCHIVE_FATAL ends the archive. A lesser error ends just this member, and the loop
        // goes on to the next header.
        failed = got == ARCHIVE_FATAL;
        break;
      }
      stream.Write(buffer.data(), static_cast<size_t>(got));
      if (process.Terminated()) break;
    }
    // Flushing scans any text the stream still holds, also after a stop or a read error.
    stream.Flush();
    // The progress is set to the member's full size even when reading ended early.
    if (size > 0) process.SetProgress(static_cast<uint64_t>(size));
    if (failed) break;
  }
  engine.CurrentFileName = archiveName;
}

void ExtractFromSpreadsheet(TMailListUtils& engine, const std::string& title, const TFileName& file,
                            const std::string& stageText) {
  TMLProcess& process = *engine.Process;
  process.Log(title + ": " + stageText);
  engine.CurrentFileName = file.filename().string();
  const void* handle = nullptr;
  // The reader may hand back a handle even when it fails, so the handle is closed before
  // returning.
  const int opened = freexl_open(file.c_str(), &handle);
  if (opened != FREEXL_OK) {
    if (handle) freexl_close(handle);
    process.Log(title + ": \"" + file.string() + "\": the workbook cannot be read (FreeXL error " +
                std::to_string(opened) + ").");
    return;
  }
  // From here on the workbook is closed on every exit, including an exception thrown by the
  // scanner.
  const std::unique_ptr<const void, int (*)(const void*)> closer(handle, freexl_close);
  unsigned int sheets = 0;
  // If the sheet count cannot be read, it is taken as zero sheets, so nothing is scanned.
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) sheets = 0;
  int64_t cells = 0;
  // This first pass only sizes the stage, as rows times columns per sheet. For example, sheets of
  // 100×5 and 10×3 give 530 cells.
  for (unsigned short s = 0; s < sheets; ++s) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, s) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK)
      cells += static_cast<int64_t>(rows) * columns;
  }
  process.BeginStage(stageText, cells);
  if (process.Terminated()) return;
  // Each cell is scanned as a separate string, so an address never spans two cells.
  TEmailStringScanner scanner(engine.Recognition.Emitter());
  for (unsigned short s = 0; s < sheets && !process.Terminated(); ++s) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
      continue;
    for (unsigned int r = 0; r < rows && !process.Terminated(); ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) continue;
        // Numeric, date and empty cells are ignored, as are cells whose value cannot be read.
        if ((cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT) && cell.value.text_value)
          scanner.ScanString(cell.value.text_value);
      }
    }
  }
}

}  // namespace brenvik
