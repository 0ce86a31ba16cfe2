// SPDX-License-Identifier: MIT
// Starting, restarting and losing levels; speeds and quotas.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace engine {
namespace {

using testing::EmptyRows;
using testing::GameFixture;
using testing::PaintOp;

TEST(Levels, SpeedAndQuotaByLevel) {
    const int speeds[] = {0, 170, 160, 150, 140, 130, 120, 110, 100, 80, 40};
    const char* quotas[] = {"", "15", "15", "15", "20", "20", "15", "15", "15", "15", "10"};
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameFixture f;
        f.setup.StartLevel(level);
        EXPECT_EQ(f.game.view().level, std::to_string(level));
        EXPECT_EQ(f.ports.timerWrites.back(),
                  (testing::FakePorts::TimerWrite{Timer::Fall, speeds[level]}));
        EXPECT_EQ(f.game.view().linesLeft, quotas[level]);
        EXPECT_EQ(f.game.view().startLevel.caption, "Restart Level " + std::to_string(level));
    }
}

TEST(Levels, FirstStartFromProgramStart) {
    GameFixture f;
    EXPECT_EQ(f.game.fallInterval(), 0);
    EXPECT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_EQ(f.game.view().startLevel.caption, "Start Level 1");
    EXPECT_FALSE(f.game.view().pause.enabled);
    f.game.Click(Button::StartLevel);
    EXPECT_EQ(f.game.view().level, "1");
    EXPECT_EQ(f.game.view().linesLeft, "15");
    EXPECT_EQ(f.game.view().startLevel.caption, "Restart Level 1");
    EXPECT_EQ(f.game.view().pause.caption, "Pause");
    EXPECT_TRUE(f.game.view().pause.enabled);
    EXPECT_EQ(f.game.playState(), PlayState::Running);
    EXPECT_FALSE(f.game.fallingBrick()) << "the first tick brings the first brick in";
    EXPECT_EQ(f.ports.playfieldFocused, 1);
    ASSERT_FALSE(f.ports.paints.empty());
    EXPECT_EQ(f.ports.paints.front().kind, PaintOp::kClear);
    EXPECT_EQ(f.Board(), EmptyRows(kRows));
}

TEST(Levels, RestartQuestionYesAndNoFromPause) {
    GameFixture f;
    f.setup.StartLevel(3, 7);
    f.game.Click(Button::Pause);
    ASSERT_EQ(f.game.playState(), PlayState::Paused);
    f.game.Click(Button::StartLevel);
    EXPECT_TRUE(f.game.view().Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    for (Button b : {Button::StartLevel, Button::About, Button::Exit, Button::Pause, Button::Help})
        EXPECT_FALSE(f.game.CanClick(b));
    // "NO": still paused.
    f.game.Click(Button::RestartNo);
    EXPECT_FALSE(f.game.view().Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    EXPECT_EQ(f.game.view().pause.caption, "Continue");
    EXPECT_TRUE(f.game.view().pause.enabled);
    EXPECT_EQ(f.game.fallInterval(), 0);
    EXPECT_TRUE(f.game.view().pausedShown);
    // "YES": the same level afresh, unpaused.
    f.setup.LandedCells({"0040000000000"});
    f.game.Click(Button::StartLevel);
    f.game.Click(Button::RestartYes);
    EXPECT_FALSE(f.game.view().Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Running);
    EXPECT_EQ(f.game.view().level, "3");
    EXPECT_EQ(f.game.view().pause.caption, "Pause");
    EXPECT_FALSE(f.game.view().pausedShown);
    EXPECT_EQ(f.game.fallInterval(), 150);
    EXPECT_EQ(f.Board(), EmptyRows(kRows));
    EXPECT_TRUE(f.game.IsConsistent());
}

TEST(Levels, GameOverThenRestartWithoutQuestion) {
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    rows[1][6] = '2';  // under the single cell at column 7
    f.setup.StartLevel(7, 8).LandedCells(rows);
    f.game.FallTick();
    ASSERT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_EQ(f.game.view().startLevel.caption, "Restart Level 7");
    f.ports.Forget();
    f.game.Click(Button::StartLevel);
    EXPECT_FALSE(f.game.view().Shown(Panel::RestartQuestion));
    EXPECT_EQ(f.game.playState(), PlayState::Running);
    EXPECT_EQ(f.game.level(), 7);
    EXPECT_FALSE(f.game.view().gameOverShown);
    EXPECT_EQ(f.ports.paints.front().kind, PaintOp::kClear);
    for (const auto& write : f.ports.timerWrites)
        EXPECT_NE(write.timer, Timer::Blink) << "the blink goes on";
}

TEST(Levels, BlinkAlternatesAndKeepsGoing) {
    GameFixture f;
    EXPECT_EQ(f.game.view().gameOverColour, kBlack);
    f.game.BlinkTick();
    EXPECT_EQ(f.game.view().gameOverColour, kBrightWhite);
    f.game.BlinkTick();
    EXPECT_EQ(f.game.view().gameOverColour, kBlack);
    f.game.BlinkTick();
    // A second game over shows whatever colour the blink has reached.
    std::vector<std::string> rows = EmptyRows(kRows);
    rows[1][6] = '2';
    f.setup.StartLevel(1, 8).LandedCells(rows);
    f.game.FallTick();
    EXPECT_TRUE(f.game.view().gameOverShown);
    EXPECT_EQ(f.game.view().gameOverColour, kBrightWhite);
}

}  // namespace
}  // namespace engine
