// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/EmailScanStream.h"

#include <algorithm>
#include <cstring>

#include "engine/runtime/MLProcess.h"

namespace brenvik {

// Classes and the AOL option are taken once; later changes to the checker are not seen by this
// stream.
TEmailScanStream::TEmailScanStream(TAddressEmitter& emitter, const unsigned char* oemTable,
                                   const bool* skipTable, TMLProcess* progress)
    : emitter_(emitter),
      oemTable_(oemTable),
      skipTable_(skipTable),
      progress_(progress),
      classes_(emitter.Checker().Classes()),
      allowAolSpaces_(emitter.Checker().Rules().AllowAolSpaces) {}

size_t TEmailScanStream::Write(const void* buffer, size_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  const auto* const end = in + count;
  while (in < end) {
    const size_t room = kWindowSize - fill_;
    const size_t piece = std::min(room, static_cast<size_t>(end - in));
    // Without either table the bytes are copied unchanged in one block.
    if (!oemTable_ && !skipTable_) {
      std::memcpy(window_.data() + fill_, in, piece);
      fill_ += piece;
    } else {
      for (size_t i = 0; i < piece; ++i) {
        unsigned char b = in[i];
        if (oemTable_) b = oemTable_[b];
        // A skipped byte leaves fill_ unchanged, so one piece can fill less than `room` and the
        // loop fills the window over several rounds.
        if (skipTable_ && skipTable_[b]) continue;
        window_[fill_++] = static_cast<char>(b);
      }
    }
    in += piece;
    // Scanning happens only on a full window; the bytes from `keep` on move to the front as
    // context for the next fill.
    if (fill_ == kWindowSize) {
      const size_t keep = ScanWindow(kBoundary);
      std::memmove(window_.data(), window_.data() + keep, fill_ - keep);
      fill_ -= keep;
    }
  }
  // Progress counts input bytes, including those dropped by the skip table.
  if (progress_) progress_->AddProgress(count);
  return count;
}

void TEmailScanStream::Flush() {
  // With fill_ as boundary no candidate is deferred, so everything left is handled.
  ScanWindow(fill_);
  fill_ = 0;
}

size_t TEmailScanStream::ScanWindow(size_t boundary) {
  char* const begin = window_.data();
  // The spare byte makes last[1] writable when the domain ends at the last filled byte.
  char* const end = begin + fill_;  // window_ has one spare byte for the NUL
  char* p = begin;
  while (p < end) {
    char* at = static_cast<char*>(std::memchr(p, '@', static_cast<size_t>(end - p)));
    if (!at) break;
    char* start = at;
    while (start > begin && classes_.IsLocal(start[-1])) --start;
    // With kBoundary 6144, a local part starting at 7000 is not handled now: the function returns
    // 6144 and those bytes are scanned after the next fill.
    if (static_cast<size_t>(start - begin) >= boundary) break;  // waits for the next fill
    char* last = at;
    while (last + 1 < end && classes_.IsDomain(last[1])) ++last;
    const char saved = last[1];
    // The candidate ends at a NUL while it is handled; the saved byte is put back afterwards.
    last[1] = '\0';
    const TAddressCandidate candidate = FinishCandidate(start, last, at, allowAolSpaces_);
    emitter_.EmitAddress(candidate.Start, candidate.Last, candidate.IsAol, candidate.At);
    last[1] = saved;
    p = last + 1;
    // A domain reaching the boundary was handled in full, so the window is kept only from just
    // after it, and its bytes are not scanned twice.
    if (static_cast<size_t>(last - begin) >= boundary) return static_cast<size_t>(p - begin);
  }
  // Otherwise everything from `boundary` on is kept as left context for the next fill.
  return boundary;
}

}  // namespace brenvik
