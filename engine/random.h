// SPDX-License-Identifier: MIT
// The game's one random generator, seeded once from the time of day.
#pragma once

#include <random>

#include "engine/ports.h"

namespace engine {

class TimeOfDayRandom final : public Random {
  public:
    // secondsSinceMidnight as a single-precision value with its fraction of a second.
    explicit TimeOfDayRandom(float secondsSinceMidnight);
    float Next() override;

  private:
    std::mt19937 generator_;
};

}  // namespace engine
