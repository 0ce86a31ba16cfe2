// Recording stand-ins for the game's ports, and a game wired to them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/game.h"

namespace engine::testing {

struct PaintOp {
    enum Kind { kFill, kOutline, kClear } kind;
    Surface surface;
    TwipRect rect;
    Rgb colour;
};

class FakePorts final : public Painter, public Sound, public Timers, public Random, public Waiter {
  public:
    void Fill(Surface s, TwipRect r, Rgb c) override {
        paints.push_back({PaintOp::kFill, s, r, c});
    }
    void Outline(Surface s, TwipRect r, Rgb c) override {
        paints.push_back({PaintOp::kOutline, s, r, c});
    }
    void Clear(Surface s) override { paints.push_back({PaintOp::kClear, s, {}, {}}); }
    void Play(Cue cue) override { cues.push_back(static_cast<int>(cue)); }
    void PlayToEnd(Cue cue) override { cues.push_back(static_cast<int>(cue)); }
    void SetInterval(TimerId timer, int ms) override { timerWrites.push_back({timer, ms}); }
    // Scripted numbers first, then a fixed value.
    float Next() override {
        if (randoms.empty())
            return fallback;
        const float r = randoms.front();
        randoms.pop_front();
        return r;
    }
    void Sleep(int ms) override {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep();
    }

    void Forget() {
        paints.clear();
        cues.clear();
        timerWrites.clear();
        sleeps.clear();
    }

    struct TimerWrite {
        TimerId timer;
        int ms;
        friend bool operator==(const TimerWrite&, const TimerWrite&) = default;
    };

    std::vector<PaintOp> paints;
    std::vector<int> cues;
    std::vector<TimerWrite> timerWrites;
    std::vector<int> sleeps;
    std::deque<float> randoms;
    float fallback = 0.0f;
    std::function<void()> onSleep;
};

// A random number that draws kind k at a level with n kinds: Int(n * r + 1) == k.
inline float RandomForKind(int kind, int n) {
    return (static_cast<float>(kind) - 0.5f) / n;
}

struct GameFixture {
    FakePorts ports;
    Game game{Ports{ports, ports, ports, ports, ports}};

    // Board rows from the top, each 13 characters for columns 1..13; the rows given end at row 20.
    void SetBoard(const std::vector<std::string>& rows) {
        for (int r = 0; r < kGridRows; ++r) {
            for (int c = 1; c <= kLastColumn; ++c)
                game.Grid[r][c] = kEmptyCell;
        }
        const int top = kFloorRow + 1 - static_cast<int>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (int c = 1; c <= kLastColumn; ++c)
                game.Grid[top + i][c] = rows[i][c - 1];
        }
    }

    // The board's rows top..20 as strings of 13 characters.
    std::vector<std::string> Board(int top) const {
        std::vector<std::string> rows;
        for (int r = top; r <= kFloorRow; ++r) {
            rows.emplace_back(&game.Grid[r][1], kLastColumn);
        }
        return rows;
    }

    // Places a brick of the given kind (spawn orientation) with its top-left cell at (x, y).
    void PlaceBrick(int kind, int x, int y) {
        game.BrickKind = static_cast<Int16>(kind);
        game.RotationState = 1;
        game.LoadShape(kCatalogue[kind]);
        game.BrickX = static_cast<Int16>(x);
        game.BrickY = static_cast<Int16>(y);
        game.BrickPixelX = static_cast<Int16>(CellOriginX(x));
        game.BrickPixelY = static_cast<Int16>(CellOriginY(y));
    }

    // Starts level n as the player does, then lets the first tick place a brick of `kind`.
    void StartLevelWith(int level, int kind) {
        game.Command1.caption = "Start Level " + std::to_string(level);
        game.Click(Button::Command1);
        ports.randoms.push_back(RandomForKind(kind, kKindsInPlay[level]));
        game.Timer1Tick();
    }
};

}  // namespace engine::testing
