// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/FileOps.h"
#include "engine/io/FileSystem.h"
#include "engine/sort/SortOrder.h"

namespace brenvik {

// Key types of the line source.
enum TKeyType : int {
  keyNone = 0,
  keyMD5 = 1,
  keySHA1 = 2,
  keySHA256 = 3,
  keySHA512 = 4,
  keyNumber = 5,
  keyPadded = 6,
};

// A dotted address of up to four parts (each <= 255) or a plain decimal number; 0 when invalid.
uint32_t ParseNumberKey(const char* p, size_t n);

// Bytes compared by a KeyText ordering for a key type (0 for keyNone).
uint16_t KeyTextLength(int keyType) noexcept;

// What the line source computes for every line.
struct TLineKeyOptions {
  std::string Delimiters;       // bytes read as "," (the caller's delimiter set)
  bool DomainKey = false;       // locate the first "@" (KeyMark)
  bool AddressField = false;    // with DomainKey: KeyStart = start of the field holding that "@"
  int Column = 0;               // >= 1: KeyStart = start of column N (fields end at "," or TAB)
  bool CutAtDelimiter = false;  // the line itself ends at its first "," or TAB
  int KeyType = keyNone;        // TKeyType
  // Digest keys: a key holding "@" is lower-cased (A-Z) before its digest is computed, because
  // hashed lists are usually made from lower-cased addresses. Keys that are digests stay as
  // they are.
  bool LowerCaseAddresses = false;
};

// Translation map and key computation, shared by the line source and the sorter's hooked mode.
// Not thread-safe (holds a digest context).
class TLineKeyer {
 public:
  // Longest line a line record can describe.
  static constexpr size_t kMaxLineLength = 32767;
  // Room a caller leaves behind a line for the 0 byte, the key text and its 0 byte.
  static constexpr size_t kKeyRoom = 2 + 128 + 2;

  explicit TLineKeyer(const TLineKeyOptions& options);
  ~TLineKeyer();
  TLineKeyer(const TLineKeyer&) = delete;
  TLineKeyer& operator=(const TLineKeyer&) = delete;

  const TLineKeyOptions& Options() const noexcept { return options_; }
  // True when keys append text behind the line (digests that are not in place, number, padded)
  // or the line is cut: the line must then be in a buffer with kKeyRoom spare bytes.
  bool NeedsRoom() const noexcept { return options_.KeyType != keyNone || options_.CutAtDelimiter; }
  // The 256-entry byte map: 0 becomes a blank, every delimiter ",".
  const unsigned char* Translation() const noexcept { return translation_; }
  // True when the map changes nothing but byte 0.
  bool OnlyZeroTranslated() const noexcept { return onlyZero_; }
  void Translate(char* data, size_t length) const noexcept;

  // Computes the keys of the `length` bytes at `text` (already translated) and writes the 0 byte
  // behind the line and any key text. REQUIRES: length <= kMaxLineLength; kKeyRoom writable
  // bytes behind the line when NeedsRoom(), else 1.
  void Apply(char* text, size_t length, TLineRef& line);

 private:
  void AppendKeyText(char* text, TLineRef& line, size_t keyStart, size_t keyEnd);

  TLineKeyOptions options_;
  unsigned char translation_[256];
  bool onlyZero_ = true;
  struct TDigest;
  std::unique_ptr<TDigest> digest_;
  std::unique_ptr<char[]> lowered_;  // LowerCaseAddresses: the lower-cased key
};

// Reads a line file for the sorter and the merger, line by line, through the file-system seam
// in large blocks. Every CR, LF, CR LF or LF CR ends one line; empty lines are lines. When
// `keepFile` is off, the file is deleted once read to its end or when the source is destroyed.
// A line longer than TLineKeyer::kMaxLineLength raises EBrenvikError.
class TTempFile {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;
  // Bytes of the first read (a block plus room for a line that straddles it).
  static constexpr size_t kReadSize = kBlockSize + TLineKeyer::kMaxLineLength + 64;

  TTempFile(const TFileName& fileName, const TLineKeyOptions& keys, bool keepFile);
  // Reads only the bytes [begin, end) of the file (a slice that starts and ends at line starts).
  TTempFile(const TFileName& fileName, const TLineKeyOptions& keys, bool keepFile, uint64_t begin,
            uint64_t end);
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const TFileName& FileName() const noexcept { return fileName_; }
  bool KeepFile() const noexcept { return keepFile_; }
  uint64_t Size() const noexcept { return size_; }
  TLineKeyer& Keyer() noexcept { return keyer_; }

  // Moves to the next line; false (and HasLine() false) at the end of the file.
  bool Next();
  bool HasLine() const noexcept { return hasLine_; }
  // The current line with its keys; valid until the next call of Next().
  const TLineRef& Line() const noexcept { return line_; }
  // The current line as read (translated, not cut).
  std::string_view RawLine() const noexcept { return {rawStart_, rawLength_}; }

  // Marks the first input of a merge pass as the master list.
  bool IsMaster = false;

 private:
  bool Refill();
  void Finish() noexcept;

  TFileName fileName_;
  bool keepFile_;
  TLineKeyer keyer_;
  TFileHandle handle_;
  uint64_t size_ = 0;
  uint64_t offset_ = 0;          // next file byte to read
  uint64_t limit_ = UINT64_MAX;  // no byte at or after this is read
  bool eof_ = false;
  // buffer_[pos_, end_) holds unread translated bytes; one spare byte lies behind end_.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  std::unique_ptr<char[]> lineBuffer_;  // lines whose keys need room
  TLineRef line_;
  const char* rawStart_ = nullptr;
  size_t rawLength_ = 0;
  bool hasLine_ = false;
};

// Number of lines a TTempFile reads from `fileName` (empty lines included).
uint64_t CountFileLines(const TFileName& fileName);

}  // namespace brenvik
