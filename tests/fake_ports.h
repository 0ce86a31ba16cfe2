// SPDX-License-Identifier: MIT
// Stand-ins for the game's ports, the one set that every test and benchmark uses. FakePorts
// records everything the game does to the outside world; QuietPorts does nothing but count the
// cues and draw seeded random numbers, for long runs.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ports.h"
#include "engine/random.h"

namespace engine {

inline std::ostream& operator<<(std::ostream& out, Cue cue) {
    static const char* const kNames[] = {"?",       "FallStep",      "FastFallStep", "Turn",
                                         "Landing", "GameOver",      "Move",         "RowsCleared",
                                         "Welcome", "LevelComplete", "Goodbye",      "Finished"};
    const int n = static_cast<int>(cue);
    return out << (n >= 1 && n <= kCueCount ? kNames[n] : "?");
}

}  // namespace engine

namespace engine::testing {

class FakePorts final : public Sound, public Timers, public Window, public Random, public Waiter {
  public:
    Ports AsPorts() { return Ports{*this, *this, *this, *this, *this}; }

    void Play(Cue cue) override {
        cues.push_back(cue);
        if (whilePlaying)
            whilePlaying(cue);
    }
    void PlayToEnd(Cue cue) override {
        cuesPlayedToEnd.push_back(cue);
        if (whilePlaying)
            whilePlaying(cue);
    }
    void SetInterval(Timer timer, std::chrono::milliseconds interval) override {
        timerWrites.push_back({timer, interval});
    }
    void FocusPlayfield() override { ++playfieldFocused; }
    void Close() override { ++closeRequests; }
    // Scripted numbers first, then a fixed value.
    float Next() override {
        if (randoms.empty())
            return fallback;
        const float r = randoms.front();
        randoms.pop_front();
        return r;
    }
    void Wait(std::chrono::milliseconds time) override {
        waits.push_back(time);
        if (onWait)
            onWait();
    }

    void Forget() {
        cues.clear();
        cuesPlayedToEnd.clear();
        timerWrites.clear();
        waits.clear();
    }

    struct TimerWrite {
        Timer timer;
        std::chrono::milliseconds interval;
        friend bool operator==(const TimerWrite&, const TimerWrite&) = default;
        friend std::ostream& operator<<(std::ostream& out, const TimerWrite& w) {
            return out << (w.timer == Timer::Fall ? "fall " : "blink ") << w.interval.count()
                       << " ms";
        }
    };

    std::vector<Cue> cues;
    std::vector<Cue> cuesPlayedToEnd;
    std::function<void(Cue)> whilePlaying;  // runs inside Play and PlayToEnd, as a cue would
    std::vector<TimerWrite> timerWrites;
    std::vector<std::chrono::milliseconds> waits;
    int playfieldFocused = 0;
    int closeRequests = 0;
    std::deque<float> randoms;
    float fallback = 0.0f;
    std::function<void()> onWait;
};

// Ports that do nothing but count the cues; random numbers come from a seeded generator, as the
// game's own do.
class QuietPorts final : public Sound,
                         public Timers,
                         public Window,
                         public Waiter,
                         public SeededRandom {
  public:
    explicit QuietPorts(std::uint32_t seed) : SeededRandom(seed) {}
    Ports AsPorts() { return Ports{*this, *this, *this, *this, *this}; }

    void Play(Cue cue) override { ++heard_[static_cast<std::size_t>(cue)]; }
    void PlayToEnd(Cue cue) override { ++heard_[static_cast<std::size_t>(cue)]; }
    void SetInterval(Timer, std::chrono::milliseconds) override {}
    void FocusPlayfield() override {}
    void Close() override {}  // the window would close; play goes on
    void Wait(std::chrono::milliseconds) override {}

    long Heard(Cue cue) const { return heard_[static_cast<std::size_t>(cue)]; }

  private:
    std::array<long, kCueCount + 1> heard_{};
};

}  // namespace engine::testing
