// SPDX-License-Identifier: MIT
// The rules alone, through ports that do nothing: a fall tick, a landing that clears four rows,
// and a long run of random events.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/setup.h"
#include "tests/fake_ports.h"

namespace {

using namespace engine;

struct Bench {
    engine::testing::QuietPorts ports{12345};
    Game game{ports.AsPorts()};
    Setup setup{game};
    Bench() {
        game.Click(Button::StartLevel);
        game.FallTick();  // the first brick
    }
};

void BM_FallTick(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        // On the floor, the brick is lifted back up instead of landing.
        const Brick& brick = *b.game.fallingBrick();
        if (brick.row + brick.shape().height - 1 == kFloorRow)
            b.setup.FallingBrick(brick.kind, brick.column, 1, brick.turns);
        b.game.FallTick();
    }
}
BENCHMARK(BM_FallTick);

void BM_LandingClearsFourRows(benchmark::State& state) {
    Bench b;
    std::vector<std::string> rows(kRows, "0000000000000");
    for (int row = 17; row <= kFloorRow; ++row)
        rows[row] = "0222222222222";
    for (auto _ : state) {
        state.PauseTiming();
        // Rows 17..20 full but for column 1, where an upright bar of four comes down.
        b.setup.LandedCells(rows).FallingBrick(4, 1, 17).LinesLeft(15);
        state.ResumeTiming();
        b.game.FallTick();
    }
}
BENCHMARK(BM_LandingClearsFourRows);

void BM_MillionRandomEvents(benchmark::State& state) {
    // Keys and buttons in the order the benchmark has always drawn them.
    const Key keys[] = {Key::Left, Key::Right, Key::Down, Key::Turn};
    const Button buttons[] = {
        Button::StartLevel, Button::AboutOk,   Button::About, Button::Exit,   Button::Pause,
        Button::RestartYes, Button::RestartNo, Button::Help,  Button::HelpOk, Button::FinishedOk};
    for (auto _ : state) {
        Bench b;
        std::mt19937 pick(99);
        for (int n = 0; n < 1000000; ++n) {
            const unsigned roll = pick() % 100;
            if (roll < 50) {
                b.game.FallTick();
            } else if (roll < 97) {
                b.game.Press(keys[pick() % 4]);
            } else {
                b.game.Click(buttons[pick() % kButtonCount]);
            }
        }
        // A non-const lvalue: Google Benchmark 1.9 deprecates the overload for const ones.
        const Board* board = &b.game.board();
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_MillionRandomEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
