// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/io/FileOps.h"
#include "engine/io/FileSystem.h"

namespace brenvik {

// Buffered line writer: lines go out with "\r\n" in 64 KiB writes. Write errors raise EOSError.
// A writer created `shared` takes its own lock in every operation; others are single-threaded.
class TOutFile {
 public:
  static constexpr size_t kCapacity = 65536;

  explicit TOutFile(bool shared = false);
  ~TOutFile();
  TOutFile(const TOutFile&) = delete;
  TOutFile& operator=(const TOutFile&) = delete;

  // Flushes and closes a file still open, creates the directory of `fileName` when missing,
  // then creates the file empty or, with `append`, opens it (created if missing) at its end.
  // (`shareRead` is kept for callers; on Linux other processes can always read.)
  void Open(const TFileName& fileName, bool shareRead = true, bool append = false);
  // Appends the text and "\r\n". A text that does not fit beside the pending bytes makes them
  // go out first; a text of Capacity - 2 bytes or more is then written directly and its "\r\n"
  // stays pending. Writing to a writer that is not open raises EOSError (EBADF).
  void WriteLine(std::string_view text);
  void WriteLine(const char* text, size_t length) { WriteLine(std::string_view(text, length)); }
  // Writes the pending buffer, then `data` unchanged.
  void WriteBlock(const char* data, size_t length);
  void Flush();
  // Flushes and closes; nothing when not open. A failing final write raises.
  void Close();
  // On a closed writer: moves the file to `newName`, replacing a file of that name, and
  // remembers the name. Returns false (nothing changed) when the move fails.
  bool RenameTo(const TFileName& newName);

  bool IsOpen() const noexcept { return file_.IsOpen(); }
  const TFileName& FileName() const noexcept { return fileName_; }
  // Bytes handed to the writer since Open (pending ones included).
  uint64_t BytesWritten() const noexcept { return bytesWritten_; }

 private:
  void RequireOpen() const;
  void FlushUnlocked();
  void CloseUnlocked();

  std::unique_ptr<std::mutex> lock_;
  TFileHandle file_;
  TFileName fileName_;
  std::unique_ptr<char[]> buffer_;
  size_t length_ = 0;
  uint64_t bytesWritten_ = 0;
};

}  // namespace brenvik
