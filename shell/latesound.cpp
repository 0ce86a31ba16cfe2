// SPDX-License-Identifier: MIT
#include "shell/latesound.h"

#include <utility>

#include "shell/sound/cueplayer.h"

namespace shell {

LateSound::LateSound() = default;
LateSound::~LateSound() = default;

// Starts only once; the queued cue is cleared as it is played, so it never sounds twice.
void LateSound::Start() {
    if (player_)
        return;
    player_ = sound::CuePlayer::BesideTheProgram();
    if (waiting_)
        player_->Play(*std::exchange(waiting_, std::nullopt));
}

// Before the sound starts, only the last cue asked for is kept.
void LateSound::Play(engine::Cue cue) {
    if (player_)
        player_->Play(cue);
    else
        waiting_ = cue;
}

void LateSound::PlayToEnd(engine::Cue cue) {
    // Dropped first so that Start does not play it only for the goodbye cue to cut it off.
    waiting_.reset();
    Start();
    player_->PlayToEnd(cue);
}

}  // namespace shell
