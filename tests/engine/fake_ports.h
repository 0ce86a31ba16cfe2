// SPDX-License-Identifier: MIT
// Recording stand-ins for the game's ports, and a game wired to them with its set-up helper.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"
#include "engine/setup.h"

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
    void Play(Cue cue) override { cues.push_back(cue); }
    void PlayToEnd(Cue cue) override { cuesPlayedToEnd.push_back(cue); }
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

// A random number that draws kind k at a level: Int(n * r + 1) == k with n kinds in play.
inline float RandomForKind(int kind, int level) {
    return (static_cast<float>(kind) - 0.5f) / static_cast<float>(KindsInPlay(level));
}

struct GameFixture {
    FakePorts ports;
    Game game{Ports{ports, ports, ports, ports, ports, ports}};
    Setup setup{game};

    // The landed cells, rows top..20 as 13 digits.
    std::vector<std::string> Board(int top = kTopRow) const {
        std::vector<std::string> rows;
        for (int row = top; row <= kFloorRow; ++row) {
            std::string line;
            for (int column = kFirstColumn; column <= kLastColumn; ++column)
                line += static_cast<char>('0' + game.board().At(row, column));
            rows.push_back(line);
        }
        return rows;
    }

    // What the playfield should show: the landed cells with the falling brick over them.
    std::vector<std::string> BoardWithBrick(int top = kTopRow) const {
        std::vector<std::string> rows = Board(kTopRow);
        if (const auto& brick = game.fallingBrick()) {
            const Shape& shape = brick->shape();
            for (int n = 0; n < shape.cellCount; ++n) {
                const ShapeCell& cell = shape.cells[n];
                rows[brick->row + cell.row][brick->column + cell.column - kFirstColumn] =
                    static_cast<char>('0' + cell.colour);
            }
        }
        return {rows.begin() + top, rows.end()};
    }

    // Level 10 completed by a single cell landing in the last gap of the floor row.
    void FinishTheGame() {
        setup.StartLevel(10, 8)
            .LinesLeft(1)
            .LandedCells({"0222222222222"})
            .FallingBrick(8, 1, kFloorRow);
        game.FallTick();
    }
};

// n empty rows of the playfield, for boards drawn from the top.
inline std::vector<std::string> EmptyRows(int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), "0000000000000");
}

}  // namespace engine::testing
