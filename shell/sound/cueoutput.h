// SPDX-License-Identifier: MIT
// Where the cue player's sound goes: one voice, fed with mono 16-bit samples.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace sound {

class CueOutput {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~CueOutput() = default;
    // Sounds the samples from their beginning in place of whatever sounds now, and returns at once.
    // The samples stay valid as long as the output.
    virtual void Start(std::span<const std::int16_t> samples) = 0;
    // Returns when the samples started last have been heard to their end, when there is nothing to
    // hear them on, or at the deadline, whichever comes first.
    virtual void WaitForEnd(Clock::time_point deadline) = 0;
};

}  // namespace sound
