// SPDX-License-Identifier: MIT
// What the cues' stream plays at each of its samples: the cue that sounds now, the fading end of
// the one it cut, and silence before, between and after them. A plain value: nothing here talks to
// a sound server, so every sequence of cues can be checked sample by sample.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sound {

// A place in the stream, in samples (mono frames) since the stream was opened.
using Frame = std::int64_t;

class CueTimeline {
  public:
    // fade: how many samples a cut cue takes to fall silent, instead of stopping mid-waveform with
    // a click.
    explicit CueTimeline(Frame fade) : fade_(fade) {}

    // The cue sounds from `at`, in place of whatever would have sounded from there: that fades
    // out over the fade, and the cue begins once it has faded (both at once could step further
    // than either), or at `at` itself where it was silent. The stream then runs on in silence for
    // runOn samples after the cue. The samples stay valid as long as the timeline uses them.
    void Place(std::span<const std::int16_t> cue, Frame at, Frame runOn);
    // Nothing follows the cue now: the stream ends runOn samples after it, or where it ends
    // already if that is sooner.
    void EndSooner(Frame runOn);
    // Nothing sounds any more; a cue placed next starts afresh.
    void Clear();

    // The samples from `from` on, as many as out holds; silence outside the program.
    void Render(Frame from, std::span<std::int16_t> out) const;
    std::int16_t SampleAt(Frame at) const;

    bool empty() const { return cue_.empty() && end_ == 0; }
    Frame cueStart() const { return cueAt_; }
    Frame cueEnd() const { return cueAt_ + static_cast<Frame>(cue_.size()); }
    // Where the program ends: nothing but silence is written from here on.
    Frame end() const { return end_; }

  private:
    Frame fade_;
    std::span<const std::int16_t> cue_;
    Frame cueAt_ = 0;
    // The cut cue's last few samples, already faded, from tailAt_.
    std::vector<std::int16_t> tail_;
    Frame tailAt_ = 0;
    Frame end_ = 0;
};

}  // namespace sound
