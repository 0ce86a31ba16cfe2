// SPDX-License-Identifier: MIT
// The game's sound, started once the window is on the screen: reading the cue files and opening
// the stream on the sound server wait until then. A cue asked for before (the welcome, as the
// window first shows) plays as soon as the sound has started.
#pragma once

#include <memory>
#include <optional>

#include "engine/ports.h"

namespace sound {
class CuePlayer;
}

namespace shell {

class LateSound final : public engine::Sound {
  public:
    LateSound();
    ~LateSound() override;

    // Reads the cues beside the program and opens their stream; plays the cue asked for last
    // while there was no sound yet. Once only.
    void Start();

    void Play(engine::Cue cue) override;
    // Starts the sound first where it has not started yet: the goodbye cue is never skipped.
    void PlayToEnd(engine::Cue cue) override;

  private:
    std::unique_ptr<sound::CuePlayer> player_;
    std::optional<engine::Cue> waiting_;
};

}  // namespace shell
