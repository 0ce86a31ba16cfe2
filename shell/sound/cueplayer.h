// SPDX-License-Identifier: MIT
// The game's speaker: plays the cue files that lie beside the executable, one at a time.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ports.h"
#include "shell/sound/cuefile.h"
#include "shell/sound/cueoutput.h"

namespace sound {

// How long the goodbye cue may hold the program, whatever the file or the sound server does.
inline constexpr int kMaxPlayToEndMs = 2500;
// The goodbye cue starts up to a block of the server's output late (after silence, or in place of
// a cue that sounds), and the server says it has been heard once it has also played the silence
// after it; should the server never say so, the goodbye cue waits at most this much beyond its
// length.
inline constexpr int kPlayToEndMarginMs = 200;

class CuePlayer final : public engine::Sound {
  public:
    // Makes the output for the sample rate the cues were decoded to.
    using OutputFactory = std::function<std::unique_ptr<CueOutput>(int sampleRate)>;

    // Reads and decodes every cue file of the directory once, then opens the sound server's
    // stream through the sound module of the same directory. Returns at once: a missing, bad or
    // unplayable file is a silent cue, and without any cue neither the module is loaded nor a
    // connection made.
    explicit CuePlayer(const QString& directory);
    CuePlayer(const QString& directory, const OutputFactory& makeOutput);
    ~CuePlayer() override;
    // The player of the cue files beside the executable (see CueFolder).
    static std::unique_ptr<CuePlayer> BesideTheProgram();

    void Play(engine::Cue cue) override;
    void PlayToEnd(engine::Cue cue) override;

    // Whether the cue's file was accepted and its sound is kept.
    bool HasCue(engine::Cue cue) const;
    // The rate every cue is played at; 0 without any cue.
    int SampleRate() const { return sampleRate_; }

  private:
    std::array<std::vector<std::int16_t>, kLastCue + 1> cues_{};
    int sampleRate_ = 0;
    // Declared after the cues: it plays from them, so it goes first.
    std::unique_ptr<CueOutput> output_;
};

}  // namespace sound
