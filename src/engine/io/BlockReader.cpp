// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/BlockReader.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/io/FileSystem.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/MLProcess.h"
#include "engine/text/Utf16.h"

namespace brenvik {

namespace {

// Bytes covers 8-bit text and UTF-8 with or without its mark; only the two UTF-16 values send
// views through the decoder.
enum class TEncoding { Bytes, Utf16LE, Utf16BE };

// Recognises a byte-order mark at the start of the first view; returns its length.
size_t DetectMark(const char* data, size_t length, TEncoding& encoding) {
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  encoding = TEncoding::Bytes;
  // A UTF-8 mark leaves the encoding as Bytes and only has its three bytes skipped.
  if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 3;
  if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    encoding = TEncoding::Utf16LE;
    return 2;
  }
  if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    encoding = TEncoding::Utf16BE;
    return 2;
  }
  return 0;
}

// Removes flagged bytes in place; returns the new length.
size_t FilterBytes(char* data, size_t length, const bool* filter) {
  // `out` never runs past `data + i`, so each kept byte is written at or before its own position
  // and the compaction works in place.
  char* out = data;
  for (size_t i = 0; i < length; ++i)
    if (!filter[static_cast<unsigned char>(data[i])]) *out++ = data[i];
  return static_cast<size_t>(out - data);
}

void TranslateBytes(char* data, size_t length, const unsigned char* table) {
  // The table is indexed by the unsigned byte value, so it must have 256 entries.
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<char>(table[static_cast<unsigned char>(data[i])]);
}

}  // namespace

bool ProcessFileBlocks(TMLProcess& process, const TBlockReaderSettings& settings,
                       const TBlockReadRequest& request, const TBlockHandler& handler) {
  process.Log(process.Name + ": " + request.StageText);

  TFileHandle file;
  if (!file.TryOpen(request.FileName, TFileHandle::TMode::Read)) {
    // Only a skippable request with SkipUsedFiles set returns false; every other open failure
    // raises an OS error.
    if (request.AllowSkip && settings.SkipUsedFiles) return false;
    RaiseOSError(errno, request.FileName.string());
  }
  const uint64_t size = file.Size();
  if (!request.NoProgress) {
    process.BeginStage(request.StageText, static_cast<int64_t>(size));
    // A stop seen right after the stage begins returns true without reading anything.
    if (process.Terminated()) return true;
  }

  if (size > 0) {
    // A ReadBlockSize of zero falls back to 655360 bytes.
    const size_t viewSize = settings.ReadBlockSize ? settings.ReadBlockSize : 655360;
    std::vector<char> view(viewSize);
    std::vector<char> decoded;
    TUtf16Decoder decoder;
    TEncoding encoding = TEncoding::Bytes;
    std::unique_ptr<TBlockContext> context;
    const bool headerFlag = request.KeepHeaderAware && settings.KeepHeaders;
    const bool filter = request.FilterChars && settings.FilterTable;
    const bool translate = request.Translate && settings.TranslationTable;

    // The mark is recognised from the file's first bytes, whatever the view size.
    char head[3];
    // The head is read at offset 0 apart from the views, so a file shorter than three bytes simply
    // gives a shorter head and no mark.
    const size_t headLength = file.ReadFullAt(head, sizeof head, 0);
    const size_t mark = DetectMark(head, headLength, encoding);
    if (encoding != TEncoding::Bytes) decoder.Reset(encoding == TEncoding::Utf16BE);

    // The `offset == mark` term forces one pass even when the file holds nothing but its mark: a
    // two-byte UTF-16 file gets one empty view with both IsFirst and IsLast set.
    for (uint64_t offset = mark; offset < size || offset == mark;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(viewSize, size - offset));
      // A file that shrinks while it is read simply ends early.
      const size_t got = want ? file.ReadFullAt(view.data(), want, offset) : 0;
      const bool isFirst = offset == mark;
      // A short read also ends the file, so a file that shrinks while it is read stops instead of
      // looping.
      const bool isLast = got < want || offset + got >= size;
      char* data = view.data();
      size_t length = got;
      if (encoding != TEncoding::Bytes) {
        decoded.resize(TUtf16Decoder::MaxOutput(length));
        length = decoder.Decode(data, length, decoded.data());
        data = decoded.data();
      }
      // Translation runs before filtering, so the filter flags are checked against translated
      // bytes.
      if (translate) TranslateBytes(data, length, settings.TranslationTable);
      if (filter) length = FilterBytes(data, length, settings.FilterTable);

      // The first view also counts the mark, so the ViewSizes add up to the file size: a 1000-byte
      // file with a 2-byte mark gives a first view of up to 998 bytes reported as 1000.
      TBlock block{data, length, got + (isFirst ? mark : 0), isFirst, isLast, headerFlag, context};
      offset += got;
      if (handler(block) || isLast || process.Terminated()) break;
    }
  }
  // Progress is set to the full total even after an early stop.
  if (!request.NoProgress) process.SetProgress(static_cast<uint64_t>(process.Total));
  return true;
}

bool ProcessFileLines(TMLProcess& process, const TBlockReaderSettings& settings,
                      const TBlockReadRequest& request, TLineAssembler& assembler, const TLineHandler& onLine,
                      std::string* header) {
  // Forwards to the template, so the std::function handler is called once per line.
  return ProcessFileLinesWith(process, settings, request, assembler, onLine, header);
}

}  // namespace brenvik
