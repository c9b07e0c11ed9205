// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/TextLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "engine/io/FileSystem.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/text/Utf16.h"

namespace brenvik {

namespace fs = std::filesystem;

namespace {

// Windows-1252 0x80..0x9F; the undefined positions keep their own value.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t Cp1252CodePoint(unsigned char byte) noexcept {
  // Only 0x80..0x9F go through the table; every other byte, 0xA0..0xFF included, is the code point
  // of the same value.
  return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : byte;
}

// Length of the well-formed UTF-8 sequence at `text[i]`, or 0 when it is not one; the code
// point goes to `codePoint`.
size_t Utf8SequenceAt(std::string_view text, size_t i, uint32_t& codePoint) noexcept {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length;
  uint32_t minimum;
  // C0 and C1 leads are rejected because they could only give overlong two-byte forms. F5..FF
  // would exceed U+10FFFF, and a lone continuation byte 80..BF is no lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid rather than being read past the
  // end.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  // `minimum` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 decodes
  // above 0x10FFFF, and ED A0 80 is a surrogate.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf16Le(uint32_t codePoint, std::string& out) {
  const auto unit = [&](uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  // Each unit goes out low byte first. For U+1F600: 0x1F600 - 0x10000 = 0xF600, so the high unit
  // is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
  if (codePoint < 0x10000) {
    unit(codePoint);
  } else {
    codePoint -= 0x10000;
    unit(0xD800 + (codePoint >> 10));
    unit(0xDC00 + (codePoint & 0x3FF));
  }
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  TUtf16Decoder decoder(bigEndian);
  std::string text(TUtf16Decoder::MaxOutput(bytes.size()), '\0');
  // The buffer is sized for the worst case, then shrunk to the byte count that Decode returns.
  text.resize(decoder.Decode(bytes.data(), bytes.size(), text.data()));
  return text;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// The file a symbolic link at `name` leads to (followed to its end), else `name` itself.
TFileName ReplaceableName(const TFileName& name) {
  std::error_code error;
  // symlink_status does not follow the link. When it fails, the status is not a symlink, so `name`
  // is returned.
  if (!fs::is_symlink(fs::symlink_status(name, error))) return name;
  // weakly_canonical resolves every link in the chain even when the final file does not exist yet.
  // If it fails, the link itself is what gets replaced.
  const TFileName resolved = fs::weakly_canonical(name, error);
  return error ? name : resolved;
}

}  // namespace

bool IsValidUtf8(std::string_view text) noexcept {
  uint32_t codePoint;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceAt(text, i, codePoint);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void AppendCp1252AsUtf8(unsigned char byte, std::string& out) {
  char buffer[4];
  out.append(buffer, EncodeUtf8(Cp1252CodePoint(byte), buffer));
}

std::string DecodeTextBytes(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  // A UTF-8 mark does not make what follows valid: those bytes are checked like any others.
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // The decision covers the whole file: one invalid byte anywhere makes every byte read as
  // Windows-1252.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) AppendCp1252AsUtf8(static_cast<unsigned char>(c), text);
  return text;
}

TLines TextToLines(std::string_view text) {
  TLines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one break, while LF followed by CR counts as two: "a\n\rb" gives "a", "" and
    // "b".
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::string EncodeUtf16LeLines(const TLines& lines) {
  // The mark is written even for no lines, so an empty list still yields two bytes.
  std::string out("\xFF\xFE", 2);
  for (const auto& line : lines) {
    uint32_t codePoint;
    for (size_t i = 0; i < line.size();) {
      const size_t length = Utf8SequenceAt(line, i, codePoint);
      if (length == 0) {
        // An invalid byte falls back to Windows-1252 one byte at a time, so the rest of a mixed
        // line is still read as UTF-8.
        AppendUtf16Le(Cp1252CodePoint(static_cast<unsigned char>(line[i])), out);
        ++i;
      } else {
        AppendUtf16Le(codePoint, out);
        i += length;
      }
    }
    out.append("\r\0\n\0", 4);
  }
  return out;
}

bool LoadTextLines(const TFileName& name, TLines& lines) {
  TFileHandle file;
  if (!file.TryOpen(name, TFileHandle::TMode::Read)) {
    // Only a missing file or a non-directory in the path counts as absent; other failures such as
    // EACCES raise.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    RaiseOSError(errno, name.string());
  }
  std::string bytes(file.Size(), '\0');
  // The size is read once; the string is cut to what the read delivered in case the file shrank
  // meanwhile.
  bytes.resize(file.ReadFullAt(bytes.data(), bytes.size(), 0));
  file.Close();
  lines = TextToLines(DecodeTextBytes(bytes));
  return true;
}

void SaveFilePrivately(const TFileName& name, std::string_view bytes) {
  // With no backup rule, the work file sits beside the resolved target, so the rename replaces the
  // link's destination and leaves the link itself in place.
  auto output = TOutputTarget::InPlace(ReplaceableName(name));
  const TFileName& work = output.WorkName();
  // O_CREAT | O_EXCL fails when anything already has the work name, a symbolic link included. The
  // TOutputTarget constructor has already removed a stale one.
  const int fd = FileSystem().Open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) RaiseOSError(errno, work.string());
  int error = 0;
  if (::fchmod(fd, 0600) != 0) error = errno;  // exactly 0600 whatever the umask
  while (error == 0 && !bytes.empty()) {
    const ssize_t n = FileSystem().Write(fd, bytes.data(), bytes.size());
    // A zero-byte write is turned into EIO so the loop cannot spin forever.
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // A close failure is reported only when nothing failed before; EINTR from close is not counted
  // as a failure.
  if (FileSystem().Close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) RaiseOSError(error, work.string());  // `output` deletes the work file
  // Commit renames the work file over the target through ReplaceFile, which also syncs it.
  output.Commit();
}

void SaveTextLinesPrivately(const TFileName& name, const TLines& lines) {
  SaveFilePrivately(name, EncodeUtf16LeLines(lines));
}

}  // namespace brenvik
