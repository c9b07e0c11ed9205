// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace brenvik {

// The program's one random generator. Only the running action's thread draws from it.
std::mt19937_64& RandomGenerator();
// Reseeds from the clock (every BeginProcess), or from the fixed test seed when one is set.
void ReseedRandom();
// Test seam: a fixed seed used by every later reseed; nullopt returns to clock seeding.
void SetFixedRandomSeed(std::optional<uint64_t> seed);
// A uniform integer in [0, bound). REQUIRES: bound > 0.
uint64_t RandomBelow(uint64_t bound);

}  // namespace brenvik
