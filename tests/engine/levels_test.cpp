// SPDX-License-Identifier: MIT
// Starting, restarting and losing levels; speeds and quotas.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace engine {
namespace {

using testing::EmptyRows;
using testing::GameFixture;

TEST(Levels, SpeedAndQuotaByLevel) {
    // Both tables are indexed by level, so entry 0 is unused. The set-up's start writes the
    // level's speed as its last timer write, and afterwards Start restarts the same level.
    const std::chrono::milliseconds speeds[] = {0ms,   170ms, 160ms, 150ms, 140ms, 130ms,
                                                120ms, 110ms, 100ms, 80ms,  40ms};
    const int quotas[] = {0, 15, 15, 15, 20, 20, 15, 15, 15, 15, 10};
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameFixture f;
        f.setup.StartLevel(level);
        EXPECT_EQ(f.game.level(), level);
        EXPECT_EQ(f.ports.timerWrites.back(),
                  (testing::FakePorts::TimerWrite{Timer::Fall, speeds[level]}));
        EXPECT_EQ(f.game.linesLeft(), quotas[level]);
        EXPECT_TRUE(f.game.StartRestarts());
        EXPECT_EQ(f.game.levelToStart(), level);
    }
}

// A new game is idle with the fall timer at 0 ms, and Start begins level 1 rather than restarting.
// After the click level 1 runs with a quota of 15 on an empty board, without a falling brick until
// the first tick, and the playfield has been focused once.
TEST(Levels, FirstStartFromProgramStart) {
    GameFixture f;
    EXPECT_EQ(f.game.fallInterval(), 0ms);
    EXPECT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_FALSE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 1);
    EXPECT_FALSE(f.game.CanClick(Button::Pause));
    f.game.Click(Button::StartLevel);
    EXPECT_EQ(f.game.level(), 1);
    EXPECT_EQ(f.game.linesLeft(), 15);
    EXPECT_TRUE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 1);
    EXPECT_NE(f.game.playState(), PlayState::Paused);
    EXPECT_TRUE(f.game.CanClick(Button::Pause));
    EXPECT_EQ(f.game.playState(), PlayState::Running);
    EXPECT_FALSE(f.game.fallingBrick()) << "the first tick brings the first brick in";
    EXPECT_EQ(f.ports.playfieldFocused, 1);
    EXPECT_EQ(f.Board(), EmptyRows(kRows));
}

// At level 3, paused, Start opens the question and leaves the game paused with the main buttons
// disabled. After NO, Pause is clickable again and the timer stays at 0 ms.
TEST(Levels, RestartQuestionYesAndNoFromPause) {
    GameFixture f;
    f.setup.StartLevel(3, 7);
    f.game.Click(Button::Pause);
    ASSERT_EQ(f.game.playState(), PlayState::Paused);
    f.game.Click(Button::StartLevel);
    EXPECT_TRUE(f.game.Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    for (Button b : {Button::StartLevel, Button::About, Button::Exit, Button::Pause, Button::Help})
        EXPECT_FALSE(f.game.CanClick(b));
    // "NO": still paused.
    f.game.Click(Button::RestartNo);
    EXPECT_FALSE(f.game.Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    EXPECT_TRUE(f.game.CanClick(Button::Pause));
    EXPECT_EQ(f.game.fallInterval(), 0ms);
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    // "YES": the same level afresh, unpaused.
    f.setup.LandedCells({"0040000000000"});
    f.game.Click(Button::StartLevel);
    f.game.Click(Button::RestartYes);
    EXPECT_FALSE(f.game.Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Running);
    EXPECT_EQ(f.game.level(), 3);
    EXPECT_NE(f.game.playState(), PlayState::Paused);
    EXPECT_EQ(f.game.fallInterval(), 150ms);
    EXPECT_EQ(f.Board(), EmptyRows(kRows));
    EXPECT_TRUE(f.game.IsConsistent());
}

TEST(Levels, GameOverThenRestartWithoutQuestion) {
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    // The single cell of kind 8 is blocked where it starts, so the first tick is game over and the
    // game goes idle. Start then restarts level 7 at once, clears the board and the game-over
    // state, and writes no Blink interval.
    rows[1][6] = '2';  // under the single cell at column 7
    f.setup.StartLevel(7, 8).LandedCells(rows);
    f.game.FallTick();
    ASSERT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_TRUE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 7);
    f.ports.Forget();
    f.game.Click(Button::StartLevel);
    EXPECT_FALSE(f.game.Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Running);
    EXPECT_EQ(f.game.level(), 7);
    EXPECT_FALSE(f.game.gameOver().has_value());
    EXPECT_EQ(f.Board(), EmptyRows(kRows));
    for (const auto& write : f.ports.timerWrites)
        EXPECT_NE(write.timer, Timer::Blink) << "the blink goes on";
}

// The blink toggles between black and bright white even with no game over; after three ticks it is
// bright white, and a later game over keeps that colour instead of starting from black.
TEST(Levels, BlinkAlternatesAndKeepsGoing) {
    GameFixture f;
    EXPECT_EQ(f.game.gameOverColour(), kBlack);
    f.game.BlinkTick();
    EXPECT_EQ(f.game.gameOverColour(), kBrightWhite);
    f.game.BlinkTick();
    EXPECT_EQ(f.game.gameOverColour(), kBlack);
    f.game.BlinkTick();
    // A second game over shows whatever colour the blink has reached.
    std::vector<std::string> rows = EmptyRows(kRows);
    rows[1][6] = '2';
    f.setup.StartLevel(1, 8).LandedCells(rows);
    f.game.FallTick();
    EXPECT_TRUE(f.game.gameOver().has_value());
    EXPECT_EQ(f.game.gameOverColour(), kBrightWhite);
}

}  // namespace
}  // namespace engine
