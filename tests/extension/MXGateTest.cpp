// SPDX-License-Identifier: GPL-3.0-or-later
// Sessions per MX host: the limit, the rest after a block reply, host names in any case.
#include <gtest/gtest.h>

#include "extension/MXGate.h"

namespace brenvik {
namespace {

using namespace std::chrono_literals;

TEST(MXGate, LimitPerHostAndRestAfterABlock) {
  TMXGate gate;
  const auto now = TMXGate::TClock::now();
  EXPECT_TRUE(gate.TryEnter("mx.a.test", 2, now));
  EXPECT_TRUE(gate.TryEnter("MX.A.test", 2, now));
  EXPECT_FALSE(gate.TryEnter("mx.a.test", 2, now));  // full
  EXPECT_TRUE(gate.TryEnter("mx.b.test", 2, now));   // another host has its own slots
  gate.Leave("mx.a.test");
  EXPECT_EQ(gate.Sessions("mx.a.test"), 1);

  EXPECT_TRUE(gate.Pause("mx.a.test", 10s, now));
  EXPECT_FALSE(gate.Pause("mx.a.test", 5s, now + 1s));  // already resting: reported once
  EXPECT_FALSE(gate.TryEnter("mx.a.test", 2, now + 9s));
  EXPECT_TRUE(gate.TryEnter("mx.a.test", 2, now + 10s));  // the shorter pause did not cut the rest short
  gate.Reset();
  EXPECT_EQ(gate.Sessions("mx.a.test"), 0);
}

}  // namespace
}  // namespace brenvik
