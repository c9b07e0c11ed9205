// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/io/FileOps.h"
#include "engine/io/FileSystem.h"
#include "engine/text/Utf16.h"

namespace brenvik {

// How a list file's text is stored; decided by its byte-order mark when it is opened.
enum class TTextEncoding { encAnsi, encUtf8Bom, encUtf16LE, encUtf16BE };

// Line reader over a file of any size, forward and backward, in 64 KiB blocks read with pread
// through the file-system seam.
//
// Lines end with CR, LF, CR LF or LF CR (a pair is one line end, in both directions); empty
// lines are kept; a final line without a line end is a line; a byte-order mark is never part
// of a line. UTF-16 files are delivered line by line as UTF-8; 8-bit and UTF-8 files unchanged.
//
// Cursor model: the current line occupies [LineStart(), its end) and Position() lies just
// after its line end. ReadLine reads the line at Position(); PrevLine reads the line before
// LineStart(). So PrevLine then ReadLine comes back to the line that was current, and after
// ReadLine has met the end (or SeekEnd) PrevLine yields the last line. With no line before,
// PrevLine leaves the cursor at the start of the text, where ReadLine yields the first line.
// The text ends where the file ended when it was opened; a file shortened since ends where its
// bytes end.
//
// A reader created `shared` runs every operation under its own lock (several threads taking
// lines from one file); the getters of FileSize, BytesRead and Percent never lock. Other
// readers are single-threaded. Errors of opening, reading and positioning raise EOSError.
class TInFile {
 public:
  static constexpr size_t kBlockSize = 65536;

  // Called when Percent changes, on the thread that reads, with the reader's lock held: it may
  // call FileSize, BytesRead and Percent but no other operation of the reader. Setting `stop`
  // stops CountLines (and marks the reader Stopped for callers that read in a loop).
  using TPercentHandler = std::function<void(TInFile& reader, bool& stop)>;

  explicit TInFile(bool shared = false);
  ~TInFile();
  TInFile(const TInFile&) = delete;
  TInFile& operator=(const TInFile&) = delete;

  // Opens `fileName` (closing a file still open), detects the byte-order mark (only in files
  // of more than one byte) and puts the cursor at `position` (kept out of the mark, within the
  // file, on a unit boundary of UTF-16), with no current line; with `readFirst` it then reads
  // the line there. An empty name closes the reader and releases the block. Counters other
  // than the file size are kept (Assign relies on it); OpenFile resets them.
  void Open(const TFileName& fileName, uint64_t position = 0, bool readFirst = true);
  // Resets the line, LineCount (-1) and the byte counters, then Open(fileName, 0, true).
  void OpenFile(const TFileName& fileName);
  void Close() { Open(TFileName(), 0, false); }

  // Reads the next line; returns HasLine().
  bool ReadLine();
  // Reads the next line and copies it into `text` in one step (threads sharing a reader take
  // lines this way); returns false, leaving `text` empty, at the end.
  bool ReadLine(std::string& text);
  // Reads the line before the current one; returns HasLine().
  bool PrevLine();
  // Back to the first line, which is read; returns HasLine().
  bool Rewind();
  // Cursor at the end of the file, with no current line.
  void SeekEnd();
  // Counts all lines without moving the cursor or changing the current line. Percent follows
  // the count from 0 to 100 and OnPercent is called when it changes; a handler that sets Stop
  // ends the count with LineCount -1. Afterwards BytesRead and Percent are what they were.
  // Returns LineCount.
  int64_t CountLines();
  // Shortens the current line to `length` bytes when it is longer.
  void Truncate(size_t length);
  // Takes another reader's state (current line, counters, encoding, block) and opens the same
  // file with the same cursor. The handler is not copied.
  void Assign(const TInFile& other);
  std::string LineText() const;

  // The current line without its line end (valid until the next operation).
  std::string_view Line() const noexcept { return {line_.data(), lineLength_}; }
  // The current line's bytes, for callers that change it in place (then Truncate).
  char* LineBuffer() noexcept { return line_.data(); }
  size_t LineLength() const noexcept { return lineLength_; }
  // The last step produced a line.
  bool HasLine() const noexcept { return hasLine_; }

  const TFileName& FileName() const noexcept { return fileName_; }
  bool IsOpen() const noexcept { return file_.IsOpen(); }
  TTextEncoding Encoding() const noexcept { return encoding_; }
  // Bytes of byte-order mark at the start of the file: 0, 2 or 3.
  size_t MarkLength() const noexcept { return markLength_; }
  // Result of CountLines; -1 before counting and after a stopped count.
  int64_t LineCount() const noexcept { return lineCount_; }
  uint64_t FileSize() const noexcept { return fileSize_; }
  uint64_t BytesRead() const noexcept { return bytesRead_.load(std::memory_order_relaxed); }
  // BytesRead * 100 / FileSize, at most 100.
  int Percent() const noexcept { return percent_.load(std::memory_order_relaxed); }
  // File offset where ReadLine continues (just after the current line's end).
  uint64_t Position() const noexcept { return scanPos_; }
  // File offset of the current line's first byte.
  uint64_t LineStart() const noexcept { return lineStart_; }
  // No line follows the current one.
  bool AtEnd() const noexcept { return scanPos_ >= textEnd_; }
  // No line precedes the current one.
  bool AtStart() const noexcept { return lineStart_ <= textStart_; }
  // A percent handler asked to stop since the last ClearStop, OpenFile or CountLines start.
  bool Stopped() const noexcept { return stopped_; }
  void ClearStop() noexcept { stopped_ = false; }

  const TPercentHandler& OnPercent() const noexcept { return onPercent_; }
  void SetOnPercent(TPercentHandler handler) { onPercent_ = std::move(handler); }

 private:
  void OpenUnlocked(const TFileName& fileName, uint64_t position, bool readFirst);
  void Release() noexcept;
  bool ReadLineUnlocked();
  bool PrevLineUnlocked();
  int64_t CountLinesUnlocked();
  // The same steps for each kind of code unit (TUnits: 8-bit, UTF-16 LE or BE).
  template <class TUnits>
  bool ReadLineIn();
  template <class TUnits>
  bool PrevLineIn();
  template <class TUnits>
  int64_t CountLinesIn();
  // Makes the block hold the unit before `position`; false when the file has become shorter.
  template <class TUnits>
  bool EnsureBefore(uint64_t position);
  // Appends the text [start, end) to the line; false when the file has become shorter.
  template <class TUnits>
  bool CopyRange(uint64_t start, uint64_t end);
  template <class TUnits>
  void Append(const char* data, size_t length);
  void SetNoLine(uint64_t position) noexcept;
  uint64_t AlignPosition(uint64_t position) const noexcept;

  // Block management: the block holds the file bytes [blockStart_, blockStart_ + blockLength_).
  bool BlockHolds(uint64_t position) const noexcept {
    return position >= blockStart_ && position - blockStart_ < blockLength_;
  }
  // Loads up to a block of bytes from `start` on; false when there are none (a file that has
  // become shorter than it was when opened ends where its bytes end).
  bool LoadForward(uint64_t start);
  // Loads up to a block of bytes that ends at `end`.
  void LoadBackward(uint64_t end);
  void LoadRange(uint64_t start, uint64_t end);
  void CountRead(uint64_t start, size_t length);
  void SetPercent(uint64_t done);

  // Room for `extra` more bytes after the line; returns where they go.
  char* Reserve(size_t extra);

  std::unique_ptr<std::mutex> lock_;
  TFileName fileName_;
  TFileHandle file_;
  std::unique_ptr<char[]> block_;
  uint64_t blockStart_ = 0;
  size_t blockLength_ = 0;

  std::string line_;  // its size is the capacity; lineLength_ bytes are the line
  size_t lineLength_ = 0;
  bool hasLine_ = false;
  uint64_t lineStart_ = 0;
  uint64_t scanPos_ = 0;

  TTextEncoding encoding_ = TTextEncoding::encAnsi;
  size_t markLength_ = 0;
  uint64_t textStart_ = 0;  // = markLength_
  uint64_t textEnd_ = 0;    // end of the last whole unit
  TUtf16Decoder decoder_;

  int64_t lineCount_ = -1;
  uint64_t fileSize_ = 0;
  std::atomic<uint64_t> bytesRead_{0};
  std::atomic<int> percent_{0};
  bool stopped_ = false;
  TPercentHandler onPercent_;
};

}  // namespace brenvik
