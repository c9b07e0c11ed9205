// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "engine/MailListUtils.h"
#include "engine/runtime/Random.h"
#include "support/TestDir.h"

namespace brenvik::test {

// A whole-action test: its own folder (TTempDirTest) and an engine with the stored options
// applied and its work files in the test's "TEMP" folder. A fixed random seed a test sets is
// dropped again afterwards.
class TEngineTest : public TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    engine_.ApplyOptions();
    engine_.TempDir = Path("TEMP");
  }
  void TearDown() override {
    SetFixedRandomSeed(std::nullopt);
    TTempDirTest::TearDown();
  }

  TMailListUtils engine_;
};

}  // namespace brenvik::test
