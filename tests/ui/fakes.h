// SPDX-License-Identifier: MIT
// Stand-ins for the speakers and the dice, so the window can be driven without audio and with
// known bricks.
#pragma once

#include <functional>
#include <vector>

#include "engine/ports.h"

namespace ui::testing {

class RecordingSound final : public engine::Sound {
  public:
    void Play(engine::Cue cue) override { Record(static_cast<int>(cue)); }
    void PlayToEnd(engine::Cue cue) override { Record(static_cast<int>(cue)); }
    void Record(int cue) {
        cues.push_back(cue);
        if (onPlay)
            onPlay(cue);
    }
    std::vector<int> cues;
    std::function<void(int)> onPlay;  // runs inside Play, as a blocking cue would
};

class FixedRandom final : public engine::Random {
  public:
    explicit FixedRandom(float value) : value(value) {}
    float Next() override { return value; }
    float value;
};

}  // namespace ui::testing
