// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/BlockAddressExtractor.h"

#include <algorithm>
#include <cstring>

namespace brenvik {

TBlockAddressExtractor::TBlockAddressExtractor(TAddressEmitter& emitter, size_t maxLineLength)
    : emitter_(emitter),
      classes_(emitter.Checker().Classes()),
      allowAolSpaces_(emitter.Checker().Rules().AllowAolSpaces),
      maxLineLength_(std::max<size_t>(maxLineLength, 2)),
      carry_(2 * maxLineLength_),
      joint_(4 * maxLineLength_),
      scratch_(maxLineLength_ + 1) {}

size_t TBlockAddressExtractor::HandleCandidate(const char* base, size_t baseIndex, size_t at, size_t total,
                                               size_t previousEnd) {
  const auto byte = [&](size_t i) { return base[i - baseIndex]; };
  // The domain: at most maxLineLength - 1 bytes after the '@', not beyond the text.
  const size_t rightBound = std::min(at + maxLineLength_ - 1, total - 1);
  size_t last = at;
  while (last < rightBound && classes_.IsDomain(byte(last + 1))) ++last;
  // The local part: the whole candidate spans at most maxLineLength bytes and never reaches
  // into the previous candidate or before the carry-over.
  const size_t leftBound = std::max(previousEnd, last + 1 > maxLineLength_ ? last + 1 - maxLineLength_ : 0);
  size_t start = at;
  while (start > leftBound && classes_.IsLocal(byte(start - 1))) --start;

  const size_t length = last - start + 1;
  char* const scratch = scratch_.data();
  std::memcpy(scratch, base + (start - baseIndex), length);
  scratch[length] = '\0';
  char* const scratchAt = scratch + (at - start);
  const TAddressCandidate candidate =
      FinishCandidate(scratch, scratch + length - 1, scratchAt, allowAolSpaces_);
  emitter_.EmitOrReject(candidate.Start, candidate.Last, candidate.IsAol, candidate.At);
  return last;
}

void TBlockAddressExtractor::ExtractAddressesFromBlock(const char* data, size_t length, bool isLast) {
  const size_t ml = maxLineLength_;
  const size_t c = carryLength_;
  const size_t total = c + length;
  if (total == 0) return;

  // Candidates whose bytes may lie in the carry-over read from `joint_`: the carry-over and
  // the first 2 x ml bytes of the block, contiguous. All others read the block directly.
  const size_t jointLength = c ? c + std::min(length, 2 * ml) : 0;
  if (c) {
    std::memcpy(joint_.data(), carry_.data(), c);
    std::memcpy(joint_.data() + c, data, jointLength - c);
  }
  const auto baseFor = [&](size_t at, size_t& baseIndex) -> const char* {
    if (at < c + ml && c) {
      baseIndex = 0;
      return joint_.data();
    }
    baseIndex = c;
    return data;
  };
  const auto findAt = [&](size_t from) -> size_t {
    if (from < jointLength) {
      const void* hit = std::memchr(joint_.data() + from, '@', jointLength - from);
      if (hit) return static_cast<size_t>(static_cast<const char*>(hit) - joint_.data());
      from = jointLength;
    }
    if (from >= total) return total;
    const void* hit = std::memchr(data + (from - c), '@', total - from);
    return hit ? c + static_cast<size_t>(static_cast<const char*>(hit) - data) : total;
  };

  // Virtual index of the last byte handled in this block, plus one ("limit + 1").
  size_t handledEnd = isLast ? total : (total > ml ? total - ml : 0);
  size_t previousEnd = 0;
  for (size_t from = 0;;) {
    const size_t at = findAt(from);
    if (at >= total) break;
    if (at >= handledEnd) {
      // Too near the end: the candidate waits for the next block, its local part with it.
      if (!isLast) {
        size_t baseIndex;
        const char* base = baseFor(at, baseIndex);
        const size_t leftBound = std::max(previousEnd, at >= ml - 1 ? at - (ml - 1) : 0);
        size_t start = at;
        while (start > leftBound && classes_.IsLocal(base[start - 1 - baseIndex])) --start;
        handledEnd = start;
      }
      break;
    }
    size_t baseIndex;
    const char* base = baseFor(at, baseIndex);
    const size_t last = HandleCandidate(base, baseIndex, at, total, previousEnd);
    previousEnd = from = last + 1;
    if (last + 1 >= handledEnd) {
      handledEnd = last + 1;
      break;
    }
  }

  // The bytes after the handled part become the carry-over.
  const size_t keep = total - handledEnd;
  if (handledEnd < c) {
    std::memmove(carry_.data(), carry_.data() + handledEnd, c - handledEnd);
    std::memcpy(carry_.data() + (c - handledEnd), data, length);
  } else {
    std::memcpy(carry_.data(), data + (handledEnd - c), keep);
  }
  carryLength_ = keep;
}

}  // namespace brenvik
