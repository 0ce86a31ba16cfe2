// The rules alone, through ports that do nothing: a fall tick, a landing that clears four rows
// with its full repaint, and a long run of random events.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/game.h"

namespace {

using namespace engine;

class NullPorts final : public Painter, public Sound, public Timers, public Random, public Waiter {
  public:
    void Fill(Surface, TwipRect r, Rgb) override { benchmark::DoNotOptimize(r); }
    void Outline(Surface, TwipRect r, Rgb) override { benchmark::DoNotOptimize(r); }
    void Clear(Surface) override {}
    void Play(Cue cue) override { benchmark::DoNotOptimize(cue); }
    void PlayToEnd(Cue cue) override { benchmark::DoNotOptimize(cue); }
    void SetInterval(TimerId, int) override {}
    float Next() override { return static_cast<float>(generator() >> 8) / 16777216.0f; }
    void Sleep(int) override {}
    std::mt19937 generator{12345};
};

struct Bench {
    NullPorts ports;
    Game game{Ports{ports, ports, ports, ports, ports}};
    Bench() {
        game.Click(Button::Command1);
        game.Timer1Tick();  // the first brick
    }
};

void BM_FallTick(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        if (b.game.BrickY >= 15) {  // lift it back up before it lands, outside the board's rules
            b.game.BrickY = 1;
            b.game.BrickPixelY = CellOriginY(1);
        }
        b.game.Timer1Tick();
    }
}
BENCHMARK(BM_FallTick);

void BM_LandingClearsFourRows(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        state.PauseTiming();
        // Rows 17..20 full but for column 1, where an upright bar of four comes down.
        for (int r = 0; r <= 21; ++r) {
            for (int c = 1; c <= 13; ++c)
                b.game.Grid[r][c] = (r >= 17 && r <= 20 && c > 1) ? '2' : '0';
        }
        b.game.BrickKind = 4;
        b.game.LoadShape(kCatalogue[4]);
        b.game.BrickX = 1;
        b.game.BrickY = 17;
        b.game.BrickPixelX = static_cast<Int16>(CellOriginX(1));
        b.game.BrickPixelY = static_cast<Int16>(CellOriginY(17));
        b.game.Landed = 0;
        b.game.LinesLeft.caption = "15";
        state.ResumeTiming();
        b.game.Timer1Tick();
    }
}
BENCHMARK(BM_LandingClearsFourRows);

void BM_MillionRandomEvents(benchmark::State& state) {
    for (auto _ : state) {
        Bench b;
        std::mt19937 pick(99);
        const int keys[] = {kKeyLeft, kKeyRight, kKeyDown, kKeyInsert};
        for (int n = 0; n < 1000000; ++n) {
            const unsigned roll = pick() % 100;
            if (roll < 50) {
                b.game.Timer1Tick();
            } else if (roll < 97) {
                b.game.KeyDown(keys[pick() % 4], 0);
            } else {
                b.game.Click(static_cast<Button>(1 + pick() % kButtons));
                b.game.CloseRequested = false;
            }
        }
        benchmark::DoNotOptimize(b.game.Grid);
    }
}
BENCHMARK(BM_MillionRandomEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
