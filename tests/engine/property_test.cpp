// SPDX-License-Identifier: MIT
// Long random sequences of every event the window can deliver, from every level, with the game's
// invariants checked after each one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/setup.h"
#include "tests/fake_ports.h"

namespace engine {
namespace {

struct Counts {
    long events = 0, levelsCompleted = 0, gameOvers = 0, finished = 0, rowsCleared = 0;
};

void PlaySequence(std::uint32_t seed, int level, int events, Counts& counts) {
    testing::QuietPorts ports(seed);
    Game game(ports.AsPorts());
    Setup setup(game);
    std::mt19937 pick(seed * 7919u + 1u);
    auto chance = [&](int percent) { return static_cast<int>(pick() % 100) < percent; };

    setup.StartLevel(level);
    game.FallTick();
    if (chance(80)) {
        // A nearly full board with a well under the spawn column and a small quota, so that
        // rows complete and levels end often.
        std::vector<std::string> rows;
        for (int r = 12; r <= kFloorRow; ++r) {
            std::string row;
            for (int c = kFirstColumn; c <= kLastColumn; ++c)
                row += c == kSpawnColumn ? '0' : static_cast<char>('1' + pick() % 9);
            rows.push_back(row);
        }
        setup.LandedCells(rows).LinesLeft(1 + static_cast<int>(pick() % 3));
    }

    const Key keys[] = {Key::Left, Key::Right, Key::Down, Key::Turn};
    for (int n = 0; n < events; ++n) {
        const int roll = static_cast<int>(pick() % 1000);
        if (roll < 450) {
            game.FallTick();
        } else if (roll < 480) {
            game.BlinkTick();
        } else if (roll < 960) {
            game.Press(keys[pick() % 4]);
        } else {
            game.Click(static_cast<Button>(pick() % kButtonCount));
        }
        ++counts.events;
        std::string why;
        ASSERT_TRUE(game.IsConsistent(&why))
            << why << " (seed " << seed << ", level " << level << ", event " << n << ")";
    }
    counts.rowsCleared += ports.Heard(Cue::RowsCleared);
    counts.levelsCompleted += ports.Heard(Cue::LevelComplete);
    counts.gameOvers += ports.Heard(Cue::GameOver);
    counts.finished += ports.Heard(Cue::Finished);
}

TEST(Property, RandomEventsKeepTheGameConsistent) {
    Counts counts;
    constexpr int kSequencesPerLevel = 120;
    constexpr int kEventsPerSequence = 1000;
    for (int level = 1; level <= kLevels; ++level) {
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
