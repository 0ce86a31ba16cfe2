// SPDX-License-Identifier: MIT
// The one way a random number becomes a choice.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// One of 1..n, each equally likely, from a random r with 0 <= r < 1: the integer part of n * r + 1
// in single precision, kept inside 1..n should rounding reach n + 1.
inline int OneToN(int n, float r) {
    const int pick = static_cast<int>(std::floor(static_cast<float>(n) * r + 1.0f));
    return std::clamp(pick, 1, n);
}

}  // namespace engine
