#include "shell/cueplayer.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace shell {

namespace {

// The sound server starts a stream a little late and drains it a little after the last sample
// has been handed over; the goodbye cue waits this much longer than its length.
constexpr int kOutputLatencyMs = 120;
// However the sound server behaves, closing never waits longer than the cue plus this.
constexpr int kMaxExtraWaitMs = 1000;

}  // namespace

CuePlayer::CuePlayer(const QString& directory, QObject* parent) : QObject(parent) {
    std::array<int, kLastCue + 1> lengths{};
    bool anyCue = false;
    for (int cue = kFirstCue; cue <= kLastCue; ++cue) {
        const auto length = PlayableLengthMs(CueFilePath(directory, cue));
        lengths[cue] = length.value_or(0);
        anyCue = anyCue || length.has_value();
    }
    // Asking for the sound devices starts the multimedia backend; skip that when there is
    // nothing to play.
    if (!anyCue || QMediaDevices::audioOutputs().isEmpty()) {
        return;
    }
    for (int cue = kFirstCue; cue <= kLastCue; ++cue) {
        if (lengths[cue] == 0) {
            continue;
        }
        auto* effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(CueFilePath(directory, cue)));
        cues_[cue] = Cue{effect, lengths[cue]};
    }
}

CuePlayer::~CuePlayer() = default;

bool CuePlayer::HasCue(int cue) const {
    return cue >= kFirstCue && cue <= kLastCue && cues_[cue].effect != nullptr &&
           cues_[cue].effect->status() != QSoundEffect::Error;
}

void CuePlayer::Play(engine::Cue cue) {
    Start(static_cast<int>(cue));
}

void CuePlayer::PlayToEnd(engine::Cue cue) {
    const int number = static_cast<int>(cue);
    Start(number);
    if (HasCue(number)) {
        WaitForEnd(cues_[number]);
    }
}

void CuePlayer::Start(int cue) {
    if (!HasCue(cue)) {
        return;
    }
    const Cue& entry = cues_[cue];
    // Cues never overlap: the new one cuts off whatever still sounds, itself included.
    if (sounding_ != nullptr) {
        sounding_->stop();
    }
    entry.effect->stop();
    sounding_ = entry.effect;
    entry.effect->play();
}

void CuePlayer::WaitForEnd(const Cue& cue) {
    QSoundEffect* effect = cue.effect;
    QEventLoop loop;
    bool lengthPassed = false;
    auto finishIfDone = [&] {
        const bool failed = effect->status() == QSoundEffect::Error;
        if (failed || (lengthPassed && !effect->isPlaying())) {
            loop.quit();
        }
    };
    QTimer lengthTimer;
    lengthTimer.setSingleShot(true);
    lengthTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&lengthTimer, &QTimer::timeout, &loop, [&] {
        lengthPassed = true;
        finishIfDone();
    });
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, finishIfDone);
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, finishIfDone);

    if (effect->status() == QSoundEffect::Error || effect->status() == QSoundEffect::Null) {
        return;
    }
    lengthTimer.start(cue.lengthMs + kOutputLatencyMs);
    limitTimer.start(cue.lengthMs + kMaxExtraWaitMs);
    // Keys and clicks stay queued and are dropped with the window; the game's timers are stopped
    // by the caller.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    effect->stop();
}

}  // namespace shell
