// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace brenvik {

// Checks per second and the time left of a Verify Emails run, estimated from the bytes of
// the inputs read so far against their total size.
class TCheckRate {
 public:
  using TClock = std::chrono::steady_clock;

  void Begin(uint64_t totalBytes, TClock::time_point now);
  // One input line of `bytes` (its line end included) was read; `checked`: started, not skipped.
  void LineRead(uint64_t bytes, bool checked);
  // ", <rate> checks/s, time left h:mm:ss" after `completed` checks, `active` still running;
  // the time left is left out while nothing has completed yet.
  std::string Text(uint64_t completed, int32_t active, TClock::time_point now) const;

 private:
  TClock::time_point begin_{};
  uint64_t totalBytes_ = 0;
  uint64_t readBytes_ = 0;
  uint64_t checkedBytes_ = 0;
  uint64_t checkedLines_ = 0;
};

// Seconds as "h:mm:ss".
std::string DurationText(uint64_t seconds);

}  // namespace brenvik
