// SPDX-License-Identifier: MIT
// Stand-ins for the game's ports, the one set that every test and benchmark uses. FakePorts
// records everything the game does to the outside world; QuietPorts does nothing but count the
// cues and draw seeded random numbers, for long runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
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

// One call of the painter port.
struct PaintOp {
    enum Kind { kCell, kCover, kClear } kind = kClear;
    int row = 0;
    int column = 0;
    int colour = 0;  // the cell, or the cover's palette colour
    friend bool operator==(const PaintOp&, const PaintOp&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PaintOp& op) {
        static const char* const kKinds[] = {"cell", "cover", "clear"};
        return out << kKinds[op.kind] << " " << op.row << "," << op.column << " " << op.colour;
    }
};

class FakePorts final : public Painter,
                        public Sound,
                        public Timers,
                        public Window,
                        public Random,
                        public Waiter {
  public:
    Ports AsPorts() { return Ports{*this, *this, *this, *this, *this, *this}; }

    void PaintCell(int row, int column, Cell cell) override {
        paints.push_back({PaintOp::kCell, row, column, cell});
        cells[{row, column}] = cell;
    }
    void PaintCover(int row, int column, int colour) override {
        paints.push_back({PaintOp::kCover, row, column, colour});
    }
    void Clear() override {
        paints.push_back({PaintOp::kClear});
        cells.clear();
    }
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
    void SetInterval(Timer timer, int ms) override { timerWrites.push_back({timer, ms}); }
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
    void Wait(int ms) override {
        waits.push_back(ms);
        if (onWait)
            onWait();
    }

    void Forget() {
        paints.clear();
        cues.clear();
        cuesPlayedToEnd.clear();
        timerWrites.clear();
        waits.clear();
    }

    // The playfield as painted, rows top..20 of 13 digits: '0' an empty cell (or one never
    // painted), else the colour of an occupied one. The game-over cover is not part of it.
    std::vector<std::string> Picture(int top = kTopRow) const {
        std::vector<std::string> rows;
        for (int row = top; row <= kFloorRow; ++row) {
            std::string line;
            for (int column = kFirstColumn; column <= kLastColumn; ++column) {
                const auto it = cells.find({row, column});
                line += static_cast<char>('0' + (it == cells.end() ? kEmptyCell : it->second));
            }
            rows.push_back(line);
        }
        return rows;
    }

    struct TimerWrite {
        Timer timer;
        int ms;
        friend bool operator==(const TimerWrite&, const TimerWrite&) = default;
        friend std::ostream& operator<<(std::ostream& out, const TimerWrite& w) {
            return out << (w.timer == Timer::Fall ? "fall " : "blink ") << w.ms;
        }
    };

    std::vector<PaintOp> paints;
    std::vector<Cue> cues;
    std::vector<Cue> cuesPlayedToEnd;
    std::function<void(Cue)> whilePlaying;  // runs inside Play and PlayToEnd, as a cue would
    std::vector<TimerWrite> timerWrites;
    std::vector<int> waits;
    int playfieldFocused = 0;
    int closeRequests = 0;
    std::deque<float> randoms;
    float fallback = 0.0f;
    std::function<void()> onWait;

  private:
    std::map<std::pair<int, int>, Cell> cells;  // by row and column
};

// Ports that do nothing but count the cues; random numbers come from a seeded generator, as the
// game's own do.
class QuietPorts final : public Painter,
                         public Sound,
                         public Timers,
                         public Window,
                         public Waiter,
                         public SeededRandom {
  public:
    explicit QuietPorts(std::uint32_t seed) : SeededRandom(seed) {}
    Ports AsPorts() { return Ports{*this, *this, *this, *this, *this, *this}; }

    void PaintCell(int, int, Cell) override {}
    void PaintCover(int, int, int) override {}
    void Clear() override {}
    void Play(Cue cue) override { ++heard_[static_cast<std::size_t>(cue)]; }
    void PlayToEnd(Cue cue) override { ++heard_[static_cast<std::size_t>(cue)]; }
    void SetInterval(Timer, int) override {}
    void FocusPlayfield() override {}
    void Close() override {}  // the window would close; play goes on
    void Wait(int) override {}

    long Heard(Cue cue) const { return heard_[static_cast<std::size_t>(cue)]; }

  private:
    std::array<long, kCueCount + 1> heard_{};
};

}  // namespace engine::testing
