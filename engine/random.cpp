// SPDX-License-Identifier: MIT
#include "engine/random.h"

#include <bit>

namespace engine {

float SeededRandom::Next() {
    // 24 random bits scaled by 2^-24 are exact in single precision and always below 1, which a
    // float distribution does not promise: its rounding can return 1.0 and draw a kind beyond
    // the catalogue.
    constexpr float kScale = 1.0f / 16777216.0f;
    return static_cast<float>(generator_() >> 8) * kScale;
}

TimeOfDayRandom::TimeOfDayRandom(float secondsSinceMidnight)
    : SeededRandom(std::bit_cast<std::uint32_t>(secondsSinceMidnight)) {}

}  // namespace engine
