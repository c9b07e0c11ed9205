// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace brenvik {

// Counts the requests started in the current calendar second and minute (counted from
// 1970-01-01) and says whether one more may start.
class TRequestThrottle {
 public:
  // A limit of 0 means no limit.
  TRequestThrottle(int32_t perSecond, int32_t perMinute) : perSecond_(perSecond), perMinute_(perMinute) {}

  // Starts counting from `second` (counters cleared).
  void Reset(int64_t second);
  // Moves to `second` (a new second or minute clears its counter) and tells whether a request
  // may start now.
  bool MayStart(int64_t second);
  // One request started.
  void Started() {
    ++inSecond_;
    ++inMinute_;
  }

  // Seconds since 1970-01-01 now.
  static int64_t CurrentSecond();

 private:
  int32_t perSecond_, perMinute_;
  int64_t second_ = 0, minute_ = 0;
  int64_t inSecond_ = 0, inMinute_ = 0;
};

}  // namespace brenvik
