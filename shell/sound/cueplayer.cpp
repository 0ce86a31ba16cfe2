// SPDX-License-Identifier: MIT
#include "shell/sound/cueplayer.h"

#include <algorithm>
#include <optional>

#include "shell/descriptor.h"
#include "shell/sound/servermodule.h"

namespace sound {

namespace {

// Cues are played at the highest rate among them, within what every sound server takes.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 48000;

}  // namespace

CuePlayer::CuePlayer(const QString& directory)
    : CuePlayer(directory,
                [&directory](int sampleRate) { return OpenServerOutput(directory, sampleRate); }) {}

CuePlayer::CuePlayer(const QString& directory, const OutputFactory& makeOutput) {
    // Sounds are indexed by cue number, so index 0 stays empty.
    std::array<std::optional<CueSound>, kLastCue + 1> sounds;
    for (int cue = kFirstCue; cue <= kLastCue; ++cue) {
        sounds[cue] = LoadCue(CueFilePath(directory, cue));
        if (sounds[cue]) {
            // The player rate is the highest clamped rate among accepted cues: cues at 22050 Hz
            // and 96000 Hz give 48000, and a cue at 4000 Hz alone gives 8000.
            sampleRate_ =
                std::max(sampleRate_, std::clamp(sounds[cue]->sampleRate, kMinRate, kMaxRate));
        }
    }
    // Without any accepted cue the factory is never called, so there is no output.
    if (sampleRate_ == 0) {
        return;
    }
    for (int cue = kFirstCue; cue <= kLastCue; ++cue) {
        if (sounds[cue]) {
            // Every cue is converted to the one rate the output is made for.
            cues_[cue] = Resample(sounds[cue]->samples, sounds[cue]->sampleRate, sampleRate_);
        }
    }
    output_ = makeOutput(sampleRate_);
}

CuePlayer::~CuePlayer() = default;

std::unique_ptr<CuePlayer> CuePlayer::BesideTheProgram() {
    int held = -1;
    const QString folder = CueFolder(&held);
    // A folder reached through a descriptor is held only while its cues are read.
    const shell::Descriptor close(held);
    return std::make_unique<CuePlayer>(folder);
}

bool CuePlayer::HasCue(engine::Cue cue) const {
    const int number = static_cast<int>(cue);
    // Numbers outside the cue range and files that were rejected both count as having no cue.
    return number >= kFirstCue && number <= kLastCue && !cues_[number].empty();
}

void CuePlayer::Play(engine::Cue cue) {
    const int number = static_cast<int>(cue);
    if (output_ && HasCue(cue)) {
        output_->Start(cues_[number]);
    }
}

void CuePlayer::PlayToEnd(engine::Cue cue) {
    const int number = static_cast<int>(cue);
    if (!output_ || !HasCue(cue)) {
        return;
    }
    // The deadline counts from just before Start.
    const auto started = CueOutput::Clock::now();
    output_->Start(cues_[number]);
    // The length comes from the kept samples at the player rate: 24000 samples at 48000 Hz give
    // 500 ms, so the wait is 700 ms, never more than kMaxPlayToEndMs.
    const auto lengthMs = static_cast<std::int64_t>(cues_[number].size()) * 1000 / sampleRate_;
    const auto waitMs = std::min<std::int64_t>(lengthMs + kPlayToEndMarginMs, kMaxPlayToEndMs);
    output_->WaitForEnd(started + std::chrono::milliseconds(waitMs));
}

}  // namespace sound
