// SPDX-License-Identifier: MIT
#include "shell/sound/cuetimeline.h"

#include <algorithm>
#include <cstring>

namespace sound {

// The tail is read through SampleAt before cue_ changes, so it holds whatever would have sounded
// there, an older tail included. Each sample is scaled by (fade_ - i) / (fade_ + 1): with fade 3,
// a sample of 900 becomes 675, 450, 225.
void CueTimeline::Place(std::span<const std::int16_t> cue, Frame at, Frame runOn) {
    std::vector<std::int16_t> tail(static_cast<size_t>(fade_));
    bool silent = true;
    for (Frame i = 0; i < fade_; ++i) {
        const int sample = SampleAt(at + i);
        silent = silent && sample == 0;
        tail[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(sample * (fade_ - i) / (fade_ + 1));
    }
    // A wholly silent stretch keeps no tail, and the cue starts at `at` itself with no delay.
    tail_ = silent ? std::vector<std::int16_t>{} : std::move(tail);
    tailAt_ = at;
    cue_ = cue;
    cueAt_ = silent ? at : at + fade_;
    // cueEnd() reads the new cueAt_ and cue_, so end_ must be set after them.
    end_ = cueEnd() + runOn;
}

void CueTimeline::EndSooner(Frame runOn) {
    // This only ever moves the end earlier.
    end_ = std::min(end_, cueEnd() + runOn);
}

void CueTimeline::Clear() {
    cue_ = {};
    tail_.clear();
    cueAt_ = tailAt_ = end_ = 0;
}

std::int16_t CueTimeline::SampleAt(Frame at) const {
    int sum = 0;
    if (at >= cueAt_ && at < cueEnd()) {
        sum += cue_[static_cast<size_t>(at - cueAt_)];
    }
    if (at >= tailAt_ && at < tailAt_ + static_cast<Frame>(tail_.size())) {
        sum += tail_[static_cast<size_t>(at - tailAt_)];
    }
    return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

void CueTimeline::Render(Frame from, std::span<std::int16_t> out) const {
    const Frame count = static_cast<Frame>(out.size());
    const Frame tailEnd = tailAt_ + static_cast<Frame>(tail_.size());
    for (Frame i = 0; i < count;) {
        const Frame at = from + i;
        if (at >= tailAt_ && at < tailEnd) {
            out[static_cast<size_t>(i++)] = SampleAt(at);  // where the cut cue fades
        } else if (at >= cueAt_ && at < cueEnd()) {
            // The copied run stops at the cue's end and before a tail that still lies ahead; once
            // past the tail's start, only the cue's end and the space left in out limit it.
            const Frame run =
                std::min({count - i, cueEnd() - at, at < tailAt_ ? tailAt_ - at : count - i});
            std::memcpy(out.data() + i, cue_.data() + (at - cueAt_),
                        static_cast<size_t>(run) * sizeof(std::int16_t));
            i += run;
        } else {
            out[static_cast<size_t>(i++)] = 0;
        }
    }
}

}  // namespace sound
