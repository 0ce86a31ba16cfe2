// The game's speaker: plays the cue files that lie beside the executable.
#pragma once

#include <QObject>
#include <QString>

#include <array>

#include "engine/ports.h"
#include "shell/cuefile.h"

class QSoundEffect;

namespace shell {

class CuePlayer final : public QObject, public engine::Sound {
  public:
    // Loads every playable cue of the directory once. Without a sound device, or for a file that
    // cannot be played, that cue stays silent.
    explicit CuePlayer(const QString& directory, QObject* parent = nullptr);
    ~CuePlayer() override;

    void Play(engine::Cue cue) override;
    void PlayToEnd(engine::Cue cue) override;

    // Whether the cue's file was accepted and is being loaded or ready.
    bool HasCue(int cue) const;

  private:
    struct Cue {
        QSoundEffect* effect = nullptr;
        int lengthMs = 0;
    };

    void Start(int cue);
    void WaitForEnd(const Cue& cue);

    std::array<Cue, kLastCue + 1> cues_{};
    QSoundEffect* sounding_ = nullptr;
};

}  // namespace shell
