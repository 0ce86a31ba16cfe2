// Long random sequences of every event the window can deliver, from every level, with the game's
// invariants checked after each one.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "fake_ports.h"

namespace engine {
namespace {

// Draws from a seeded generator, like the real random port never returning 1.
class SeededPorts final : public Painter,
                          public Sound,
                          public Timers,
                          public Random,
                          public Waiter {
  public:
    explicit SeededPorts(std::uint32_t seed) : generator(seed) {}
    void Fill(Surface, TwipRect, Rgb) override {}
    void Outline(Surface, TwipRect, Rgb) override {}
    void Clear(Surface) override {}
    void Play(Cue cue) override { ++cueCounts[static_cast<int>(cue)]; }
    void PlayToEnd(Cue cue) override { ++cueCounts[static_cast<int>(cue)]; }
    void SetInterval(TimerId, int) override {}
    float Next() override { return static_cast<float>(generator() >> 8) / 16777216.0f; }
    void Sleep(int) override {}

    std::mt19937 generator;
    std::array<long, 12> cueCounts{};
};

struct Counts {
    long events = 0, levelsCompleted = 0, gameOvers = 0, finished = 0, rowsCleared = 0;
};

void PlaySequence(std::uint32_t seed, int level, int events, Counts& counts) {
    SeededPorts ports(seed);
    Game game(Ports{ports, ports, ports, ports, ports});
    std::mt19937 pick(seed * 7919u + 1u);
    auto chance = [&](int percent) { return static_cast<int>(pick() % 100) < percent; };

    game.Command1.caption = "Start Level " + std::to_string(level);
    game.Click(Button::Command1);
    game.Timer1Tick();
    if (chance(80)) {
        // A nearly full board with a well under the spawn column and a small quota, so that
        // rows complete and levels end often.
        for (int r = 12; r <= kFloorRow; ++r) {
            for (int c = 1; c <= kLastColumn; ++c) {
                game.Grid[r][c] = c == kSpawnX ? '0' : static_cast<char>('1' + pick() % 9);
            }
        }
        game.LinesLeft.caption = std::to_string(1 + pick() % 3);
    }

    const int keys[] = {kKeyLeft, kKeyRight, kKeyDown, kKeyInsert, kKeyUp, 32, 13, 9, 0, 65535};
    for (int n = 0; n < events; ++n) {
        const int roll = static_cast<int>(pick() % 1000);
        if (roll < 450) {
            game.Timer1Tick();
        } else if (roll < 480) {
            game.Timer2Tick();
        } else if (roll < 960) {
            // The four keys mostly, and now and then any other code, with any modifiers.
            const int key = chance(85) ? keys[pick() % 4] : keys[4 + pick() % 6];
            game.KeyDown(key, static_cast<int>(pick() % 8));
        } else {
            game.Click(static_cast<Button>(1 + pick() % kButtons));
            game.CloseRequested = false;  // the window would close; keep playing
        }
        ++counts.events;
        std::string why;
        ASSERT_TRUE(game.IsConsistent(&why))
            << why << " (seed " << seed << ", level " << level << ", event " << n << ")";
    }
    counts.rowsCleared += ports.cueCounts[7];
    counts.levelsCompleted += ports.cueCounts[9];
    counts.gameOvers += ports.cueCounts[5];
    counts.finished += ports.cueCounts[11];
}

TEST(Property, RandomEventsKeepTheGameConsistent) {
    Counts counts;
    constexpr int kSequencesPerLevel = 120;
    constexpr int kEventsPerSequence = 1000;
    for (int level = 1; level <= 10; ++level) {
        for (int s = 0; s < kSequencesPerLevel; ++s) {
            const std::uint32_t seed = static_cast<std::uint32_t>(level * 1000 + s);
            PlaySequence(seed, level, kEventsPerSequence, counts);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_GE(counts.events, 1000000);
    // The sequences reach every kind of outcome, or they prove little.
    EXPECT_GT(counts.rowsCleared, 0);
    EXPECT_GT(counts.levelsCompleted, 0);
    EXPECT_GT(counts.gameOvers, 0);
    EXPECT_GT(counts.finished, 0);
    std::printf(
        "events %ld, rows cleared %ld, levels completed %ld, game overs %ld, finished %ld\n",
        counts.events, counts.rowsCleared, counts.levelsCompleted, counts.gameOvers,
        counts.finished);
}

}  // namespace
}  // namespace engine
