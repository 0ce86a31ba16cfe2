// SPDX-License-Identifier: MIT
// Landings that fill rows, on golden boards, and the end of a level.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace engine {
namespace {

using testing::GameFixture;
using testing::RandomForKind;

// One golden board: the rows before, the brick resting on them, the rows expected after, and the
// line quota on either side of the tick; name also names the test instance.
struct LinesCase {
    std::string name;
    std::vector<std::string> before;  // rows ending at the floor
    int kind, column, row;            // a brick resting there, which lands on the next tick
    // Also listed down to the floor; only as many rows as it holds are compared, so rows above
    // them go unchecked.
    std::vector<std::string> after;
    // In these cases the quota drops by one for each cleared row, so equal values mean no row was
    // full.
    int linesLeftBefore;
    int linesLeftAfter;
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, GoldenBoard) {
    const LinesCase& c = GetParam();
    GameFixture f;
    f.setup.StartLevel(2, 8)
        .LinesLeft(c.linesLeftBefore)
        .LandedCells(c.before)
        .FallingBrick(c.kind, c.column, c.row);
    // Drops what the setup itself recorded, so the cues checked below are only those of the tick.
    f.ports.Forget();
    // Scripts the first random number drawn, so the brick that comes in after the landing is kind
    // 8, which the last check expects.
    f.ports.randoms.push_back(RandomForKind(8, 2));
    f.game.FallTick();
    EXPECT_EQ(f.Board(kRows - static_cast<int>(c.after.size())), c.after);
    EXPECT_EQ(f.game.linesLeft(), c.linesLeftAfter);
    if (c.linesLeftAfter == c.linesLeftBefore) {
        EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::Landing});
    } else {
        EXPECT_EQ(f.ports.cues, (std::vector<Cue>{Cue::Landing, Cue::RowsCleared}));
    }
    // The next brick comes in at the top.
    EXPECT_EQ(f.game.fallingBrick(), (Brick{8, 0, kSpawnColumn, kSpawnRow}));
}

// Each after is the before with the brick's cells added and full rows removed, and rows above drop
// by the number removed beneath them. ThreeAdjacent: the upright bar at column 1 fills the first
// place of rows 18 to 20 and clears all three; row 17, now holding the bar's top cell, drops three
// rows to the floor, and the quota falls from 15 to 12.
INSTANTIATE_TEST_SUITE_P(
    Boards, Lines,
    ::testing::Values(
        LinesCase{"NoFullRow",
                  {"1111111111110", "2222220222222"},
                  8,
                  7,
                  18,
                  {"0000006000000", "1111111111110", "2222220222222"},
                  15,
                  15},
        LinesCase{"BottomRow",
                  {"0000000000000", "0000030000000", "1111110111111"},
                  8,
                  7,
                  20,
                  {"0000000000000", "0000000000000", "0000030000000"},
                  15,
                  14},
        // The bar of four fills two rows with a partly filled row between them: that row moves
        // down one row, everything above the upper full row two.
        LinesCase{"TwoRowsApart",
                  {"0090000000000", "4444440444444", "0000050000000", "1111110111111"},
                  4,
                  7,
                  17,
                  {"0000000000000", "0000000000000", "0090003000000", "0000053000000"},
                  15,
                  13},
        LinesCase{"ThreeAdjacent",
                  {"0000000100000", "0111111111111", "0222222222222", "0333333333333"},
                  4,
                  1,
                  17,
                  {"0000000000000", "0000000000000", "0000000000000", "3000000100000"},
                  15,
                  12}),
    [](const auto& info) { return info.param.name; });

// Four rows clear against a quota of one: the quota ends at 0 instead of below it, and the game
// goes idle with Start offering the following level.
TEST(LevelEnd, MoreRowsThanNeededEndsAtZero) {
    GameFixture f;
    f.setup.StartLevel(3, 8)
        .LinesLeft(1)
        .LandedCells({"0111111111111", "0222222222222", "0333333333333", "0444444444444"})
        .FallingBrick(4, 1, 17);
    f.ports.Forget();
    f.game.FallTick();
    EXPECT_EQ(f.game.linesLeft(), 0);
    // Start moves on after a completed level, so levelToStart is 3 + 1 instead of the level just
    // played.
    EXPECT_FALSE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 4);
    EXPECT_TRUE(f.game.CanClick(Button::StartLevel));
    // Checked before asking about Pause: the finished level leaves the game idle, not paused, and
    // Pause cannot be clicked.
    EXPECT_NE(f.game.playState(), PlayState::Paused);
    EXPECT_FALSE(f.game.CanClick(Button::Pause));
    EXPECT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_EQ(f.game.fallInterval(), 0ms);
    EXPECT_TRUE(f.game.levelComplete());
    EXPECT_EQ(f.ports.cues, (std::vector<Cue>{Cue::Landing, Cue::RowsCleared, Cue::LevelComplete}));
    EXPECT_TRUE(f.ports.waits.empty());
    // No next brick comes in; the board stays until the next level starts.
    EXPECT_FALSE(f.game.fallingBrick());
    EXPECT_TRUE(f.game.IsConsistent());

    // The Start button now starts level 4 at once.
    f.game.Click(Button::StartLevel);
    EXPECT_FALSE(f.game.levelComplete());
    EXPECT_EQ(f.game.level(), 4);
    // Level 4 brings its own quota of 20; the LinesLeft(1) set for level 3 does not carry over.
    EXPECT_EQ(f.game.linesLeft(), 20);
    EXPECT_EQ(f.game.playState(), PlayState::Running);
}

// Completing level 9 works like level 3 above: Start offers the next level at once, with no wait
// and no Finished panel.
TEST(LevelEnd, LevelNineOffersTenWithoutFinishing) {
    GameFixture f;
    f.setup.StartLevel(9, 8).LinesLeft(1).LandedCells({"1111110111111"}).FallingBrick(8, 7, 20);
    f.ports.Forget();
    f.game.FallTick();
    EXPECT_FALSE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 10);
    EXPECT_TRUE(f.ports.waits.empty());
    EXPECT_FALSE(f.game.Shown(Panel::Finished));
}

// onWait looks at the game during the 1000 ms wait, when Start still offers 11 and three cues have
// sounded; Finished sounds only afterwards, and Start then offers 1.
TEST(LevelEnd, LevelTenFinishesTheGame) {
    GameFixture f;
    Level levelOfferedDuringWait = 0;
    std::vector<Cue> cuesBeforeWait;
    f.ports.onWait = [&] {
        levelOfferedDuringWait = f.game.levelToStart();
        cuesBeforeWait = f.ports.cues;
    };
    f.FinishTheGame();
    EXPECT_EQ(f.ports.waits, std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_EQ(levelOfferedDuringWait, 11);
    EXPECT_EQ(cuesBeforeWait,
              (std::vector<Cue>{Cue::Landing, Cue::RowsCleared, Cue::LevelComplete}));
    EXPECT_EQ(f.ports.cues, (std::vector<Cue>{Cue::Landing, Cue::RowsCleared, Cue::LevelComplete,
                                              Cue::Finished}));
    EXPECT_FALSE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 1);
    EXPECT_TRUE(f.game.Shown(Panel::Finished));
    // "OK" closes the panel; "Start Level 1" starts level 1 with its own quota.
    f.game.Click(Button::FinishedOk);
    EXPECT_FALSE(f.game.Shown(Panel::Finished));
    EXPECT_FALSE(f.game.CanClick(Button::Pause));
    f.game.Click(Button::StartLevel);
    EXPECT_EQ(f.game.level(), 1);
    EXPECT_EQ(f.game.linesLeft(), 15);
    EXPECT_FALSE(f.game.levelComplete());
    EXPECT_EQ(f.game.fallInterval(), 170ms);
}

}  // namespace
}  // namespace engine
