// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/RequestThrottle.h"

#include <chrono>

namespace brenvik {

namespace {

// This is floor division for negative seconds too: 59 gives 0, 60 gives 1, and -1 and -60 both
// give -1.
int64_t MinuteOf(int64_t second) {
  return second >= 0 ? second / 60 : (second - 59) / 60;
}

}  // namespace

void TRequestThrottle::Reset(int64_t second) {
  second_ = second;
  minute_ = MinuteOf(second);
  inSecond_ = inMinute_ = 0;
}

bool TRequestThrottle::MayStart(int64_t second) {
  if (second != second_) {
    second_ = second;
    inSecond_ = 0;
  }
  if (MinuteOf(second) != minute_) {
    minute_ = MinuteOf(second);
    inMinute_ = 0;
  }
  // A limit of 0 or less disables its check. Example: perSecond 2 and two Started calls in second
  // 100 make MayStart(100) false and MayStart(101) true.
  return (perSecond_ <= 0 || inSecond_ < perSecond_) && (perMinute_ <= 0 || inMinute_ < perMinute_);
}

int64_t TRequestThrottle::CurrentSecond() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace brenvik
