// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/CheckRate.h"

#include <cmath>
#include <cstdio>

namespace brenvik {

void TCheckRate::Begin(uint64_t totalBytes, TClock::time_point now) {
  *this = TCheckRate();
  totalBytes_ = totalBytes;
  begin_ = now;
}

void TCheckRate::LineRead(uint64_t bytes, bool checked) {
  // Skipped lines still advance readBytes_ but stay out of the per-line average used for the time
  // left.
  readBytes_ += bytes;
  if (!checked) return;
  checkedBytes_ += bytes;
  ++checkedLines_;
}

std::string TCheckRate::Text(uint64_t completed, int32_t active, TClock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - begin_).count();
  const double rate = seconds > 0 ? static_cast<double>(completed) / seconds : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, ", %.1f checks/s", rate);
  std::string result = text;
  // The time left is dropped while the rate or the average line size is unknown, which also keeps
  // bytesPerLine from dividing by zero.
  if (completed == 0 || rate <= 0 || checkedLines_ == 0) return result;
  // Lines still to read, at the average size of the lines checked so far, and those in flight.
  const uint64_t unread = totalBytes_ > readBytes_ ? totalBytes_ - readBytes_ : 0;
  const double bytesPerLine = static_cast<double>(checkedBytes_) / static_cast<double>(checkedLines_);
  // Example: 1 000 000 unread bytes at 40 bytes per line plus 5 active gives 25 005 checks; at 10
  // checks/s that is 2500.5 s, rounded to 2501, shown as 0:41:41.
  const double remaining = static_cast<double>(unread) / bytesPerLine + std::max(active, 0);
  return result + ", time left " + DurationText(static_cast<uint64_t>(std::llround(remaining / rate)));
}

// Example: 3725 gives "1:02:05"; hours are not wrapped at 24.
std::string DurationText(uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  return text;
}

}  // namespace brenvik
