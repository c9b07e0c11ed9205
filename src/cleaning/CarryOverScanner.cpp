// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/CarryOverScanner.h"

#include <algorithm>

namespace brenvik {

TCarryOverScanner::TCarryOverScanner(size_t leftReach, size_t rightReach, size_t hold)
    : leftReach_(leftReach), rightReach_(rightReach), hold_(std::max(hold, rightReach + 1)) {
  carry_.reserve(leftReach_ + hold_ + rightReach_);
  joint_.reserve(2 * (leftReach_ + hold_ + rightReach_));
}

void TCarryOverScanner::Reset() {
  carry_.clear();
  carryScanFrom_ = 0;
  ResetFile();
}

void TCarryOverScanner::ScanBlock(const char* data, size_t length, bool isLast) {
  const size_t c = carry_.size();
  const size_t total = c + length;
  const size_t limit = isLast ? total : (total > hold_ ? total - hold_ : 0);
  size_t pos = carryScanFrom_;

  if (pos < limit && c > 0) {
    // Positions whose left context may lie in the carry-over read a joint copy: the carry-over
    // and enough of the block for their right context.
    const size_t jointEnd = std::min(total, c + leftReach_ + rightReach_);
    joint_.assign(carry_.begin(), carry_.end());
    joint_.insert(joint_.end(), data, data + (jointEnd - c));
    const size_t jointLimit = std::min(limit, c + leftReach_);
    if (pos < jointLimit) pos = ScanText(joint_.data(), jointEnd, pos, jointLimit);
  }
  if (pos < limit) {
    // From here on the whole left context lies in the block: read it in place.
    pos = c + ScanText(data, length, pos - c, limit - c);
  }
  pos = std::min(std::max(pos, carryScanFrom_), total);

  if (isLast) {
    carry_.clear();
    carryScanFrom_ = 0;
    return;
  }
  // Keep the unexamined tail and up to leftReach bytes before it.
  const size_t keepFrom = pos > leftReach_ ? pos - leftReach_ : 0;
  if (keepFrom < c) {
    carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    carry_.insert(carry_.end(), data, data + length);
  } else {
    carry_.assign(data + (keepFrom - c), data + length);
  }
  carryScanFrom_ = pos - keepFrom;
}

}  // namespace brenvik
