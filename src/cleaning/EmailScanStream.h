// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

#include "cleaning/AddressEmitter.h"

namespace brenvik {

class TMLProcess;

// A write-only stream that finds the addresses in whatever is written to it (an archive
// member, the shared strings of a workbook) through a fixed window of 8 KiB, so memory does
// not grow with the member. Candidates are never written to the rejected file. The owner
// calls Flush once after the last write.
class TEmailScanStream {
 public:
  static constexpr size_t kWindowSize = 8192;
  // Candidates that start in the last 2 KiB of a full window wait for the next fill.
  static constexpr size_t kBoundary = kWindowSize - 2048;

  // `oemTable`: 256-byte translation applied first when given; `skipTable`: 256 flags, a
  // flagged byte is dropped, when given; `progress`: receives the written byte counts (null =
  // quiet). The emitter, the tables and the process must outlive the stream.
  TEmailScanStream(TAddressEmitter& emitter, const unsigned char* oemTable, const bool* skipTable,
                   TMLProcess* progress);

  // Takes `count` bytes; returns `count`.
  size_t Write(const void* buffer, size_t count);
  // Scans what the window still holds and empties it.
  void Flush();

 private:
  // Handles the candidates of the window up to `boundary` (see kBoundary); returns the index
  // from which the window's bytes are kept.
  size_t ScanWindow(size_t boundary);

  TAddressEmitter& emitter_;
  const unsigned char* oemTable_;
  const bool* skipTable_;
  TMLProcess* progress_;
  TAddressCharClasses classes_;
  bool allowAolSpaces_;
  std::array<char, kWindowSize + 1> window_{};
  size_t fill_ = 0;
};

}  // namespace brenvik
