// SPDX-License-Identifier: MIT
// The game's random numbers: the generator, seeded once, and the one way a number becomes a
// choice.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/ports.h"

namespace engine {

// One of 1..n, each equally likely, from a random r with 0 <= r < 1: the integer part of n * r + 1
// in single precision, kept inside 1..n should rounding reach n + 1.
inline int OneToN(int n, float r) {
    const int pick = static_cast<int>(std::floor(static_cast<float>(n) * r + 1.0f));
    return std::clamp(pick, 1, n);
}

// Uniform numbers from a generator with a known seed: the same seed, the same numbers. Tests and
// benchmarks replay games with it.
class SeededRandom : public Random {
  public:
    explicit SeededRandom(std::uint32_t seed) : generator_(seed) {}
    float Next() final;

  private:
    std::mt19937 generator_;
};

// The game's one random source, seeded once from the time of day.
class TimeOfDayRandom final : public SeededRandom {
  public:
    // secondsSinceMidnight as a single-precision value with its fraction of a second.
    explicit TimeOfDayRandom(float secondsSinceMidnight);
};

}  // namespace engine
