// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/RequestThrottle.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

// How many of `attempts` requests, tried one after another at the given seconds, may start.
int Admitted(TRequestThrottle& throttle, const std::vector<int64_t>& seconds) {
  int started = 0;
  for (const int64_t second : seconds)
    if (throttle.MayStart(second)) {
      throttle.Started();
      ++started;
    }
  return started;
}

TEST(RequestThrottleTest, LimitsPerCalendarSecondAndMinute) {
  TRequestThrottle perSecond(2, 0);
  perSecond.Reset(1000);
  EXPECT_EQ(Admitted(perSecond, {1000, 1000, 1000, 1001, 1001, 1001, 1002}), 5);

  // Three per minute: the minute counted from 1970 (second 1020 is minute 17, 1080 minute 18).
  TRequestThrottle perMinute(0, 3);
  perMinute.Reset(1020);
  EXPECT_EQ(Admitted(perMinute, {1020, 1030, 1040, 1050, 1079}), 3);
  EXPECT_EQ(Admitted(perMinute, {1080, 1081, 1082, 1083}), 3);

  TRequestThrottle both(1, 2);
  both.Reset(0);
  EXPECT_EQ(Admitted(both, {0, 0, 1, 2, 3}), 2);

  TRequestThrottle none(0, 0);
  none.Reset(5);
  EXPECT_EQ(Admitted(none, std::vector<int64_t>(50, 5)), 50);
}

}  // namespace
}  // namespace brenvik
