// SPDX-License-Identifier: MIT
// The game's random source: the generator, seeded once. How a number becomes a choice is in
// engine/draw.h.
#pragma once

#include <cstdint>
#include <random>

#include "engine/ports.h"

namespace engine {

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
