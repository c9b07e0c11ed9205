// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/Random.h"

#include <chrono>

namespace brenvik {

namespace {
// Uses its default seed until the first ReseedRandom; every caller shares it without a lock.
std::mt19937_64 generator;
std::optional<uint64_t> fixedSeed;
}  // namespace

std::mt19937_64& RandomGenerator() {
  return generator;
}

void ReseedRandom() {
  const uint64_t seed =
      fixedSeed ? *fixedSeed
                : static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  generator.seed(seed);
}

void SetFixedRandomSeed(std::optional<uint64_t> seed) {
  fixedSeed = seed;
}

uint64_t RandomBelow(uint64_t bound) {
  // The distribution's bounds are inclusive, so bound - 1 gives [0, bound): bound 8 draws 0 to 7.
  return std::uniform_int_distribution<uint64_t>(0, bound - 1)(generator);
}

}  // namespace brenvik
