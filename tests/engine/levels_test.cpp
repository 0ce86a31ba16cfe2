// Starting, restarting and losing levels; speeds and quotas.
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace engine {
namespace {

using testing::GameFixture;

TEST(Levels, SpeedAndQuotaByLevel) {
    const int speeds[] = {0, 170, 160, 150, 140, 130, 120, 110, 100, 80, 40};
    const char* quotas[] = {"", "15", "15", "15", "20", "20", "15", "15", "15", "15", "10"};
    for (int level = 1; level <= 10; ++level) {
        GameFixture f;
        f.game.Command1.caption = "Start Level " + std::to_string(level);
        f.game.Click(Button::Command1);
        EXPECT_EQ(f.game.Level.caption, std::to_string(level));
        EXPECT_EQ(f.game.Timer1Interval, speeds[level]) << "level " << level;
        EXPECT_EQ(f.game.LinesLeft.caption, quotas[level]) << "level " << level;
        EXPECT_EQ(f.game.Command1.caption, "Restart Level " + std::to_string(level));
    }
}

TEST(Levels, SetSpeedComparesTheCaptionAsText) {
    GameFixture f;
    f.game.SetTimer1Interval(7);
    f.game.Level.caption = "5";
    f.game.SetSpeed();
    EXPECT_EQ(f.game.Timer1Interval, 130);  // fast drop replaced by the level's speed
    for (const char* odd : {" 5", "05", "11", "0", ""}) {
        f.game.Level.caption = odd;
        f.game.SetSpeed();
        EXPECT_EQ(f.game.Timer1Interval, 130) << '"' << odd << '"';
    }
}

TEST(Levels, FirstStartFromProgramStart) {
    GameFixture f;
    // Program start: nothing written, nothing running.
    EXPECT_EQ(f.game.Grid[5][5], kUnwrittenCell);
    EXPECT_EQ(f.game.Timer1Interval, 0);
    EXPECT_EQ(f.game.GameRunning, 0);
    const unsigned focus = f.game.PlayfieldFocusRequests;
    f.game.Click(Button::Command1);
    EXPECT_EQ(f.game.Level.caption, "1");
    EXPECT_EQ(f.game.LinesLeft.caption, "15");
    EXPECT_EQ(f.game.Command1.caption, "Restart Level 1");
    EXPECT_EQ(f.game.Command5.caption, "Pause");
    EXPECT_TRUE(f.game.Command5.enabled);
    EXPECT_EQ(f.game.GameRunning, 1);
    EXPECT_EQ(f.game.Landed, 1);
    EXPECT_EQ(f.game.BrickX, 6);
    EXPECT_GT(f.game.PlayfieldFocusRequests, focus);
    EXPECT_EQ(f.ports.paints.front().kind, testing::PaintOp::kClear);
    for (int r = 0; r <= 21; ++r) {
        EXPECT_EQ(f.game.Grid[r][0], kUnwrittenCell);
        for (int c = 1; c <= 13; ++c)
            ASSERT_EQ(f.game.Grid[r][c], '0');
    }
}

TEST(Levels, RestartQuestionYesAndNoFromPause) {
    GameFixture f;
    f.StartLevelWith(3, 7);
    f.game.Click(Button::Command5);  // pause
    ASSERT_EQ(f.game.GameRunning, 2);
    f.game.Click(Button::Command1);
    EXPECT_TRUE(f.game.Picture3.shown);
    EXPECT_EQ(f.game.GameRunning, 2);
    for (Button b : {Button::Command1, Button::Command3, Button::Command4, Button::Command5,
                     Button::Command8}) {
        EXPECT_FALSE(f.game.CanClick(b));
    }
    // "NO": still paused.
    f.game.Click(Button::Command7);
    EXPECT_FALSE(f.game.Picture3.shown);
    EXPECT_EQ(f.game.GameRunning, 2);
    EXPECT_EQ(f.game.Command5.caption, "Continue");
    EXPECT_TRUE(f.game.Command5.enabled);
    EXPECT_EQ(f.game.Timer1Interval, 0);
    EXPECT_TRUE(f.game.PauseLabel.shown);
    // "YES": the same level afresh, unpaused.
    f.game.Grid[20][3] = '4';
    f.game.Click(Button::Command1);
    f.game.Click(Button::Command6);
    EXPECT_FALSE(f.game.Picture3.shown);
    EXPECT_EQ(f.game.GameRunning, 1);
    EXPECT_EQ(f.game.Level.caption, "3");
    EXPECT_EQ(f.game.Command5.caption, "Pause");
    EXPECT_FALSE(f.game.PauseLabel.shown);
    EXPECT_EQ(f.game.Timer1Interval, 150);
    EXPECT_EQ(f.game.Grid[20][3], '0');
    EXPECT_TRUE(f.game.IsConsistent());
}

TEST(Levels, GameOverThenRestartWithoutQuestion) {
    GameFixture f;
    f.StartLevelWith(7, 8);
    f.game.Grid[1][7] = '2';
    f.game.Timer1Tick();
    ASSERT_EQ(f.game.GameRunning, 0);
    EXPECT_EQ(f.game.Command1.caption, "Restart Level 7");
    f.ports.Forget();
    f.game.Click(Button::Command1);
    EXPECT_FALSE(f.game.Picture3.shown);
    EXPECT_EQ(f.game.GameRunning, 1);
    EXPECT_FALSE(f.game.GameOverLabel.shown);
    EXPECT_EQ(f.ports.paints.front().kind, testing::PaintOp::kClear);
    EXPECT_EQ(f.game.Timer2Interval, 250);  // the blink goes on
}

TEST(Levels, BlinkAlternatesAndKeepsGoing) {
    GameFixture f;
    EXPECT_EQ(f.game.GameOverLabel.colour, kBlack);
    f.game.Timer2Tick();
    EXPECT_EQ(f.game.GameOverLabel.colour, kBrightWhite);
    f.game.Timer2Tick();
    EXPECT_EQ(f.game.GameOverLabel.colour, kBlack);
    f.game.Timer2Tick();
    // A second game over shows whatever colour the blink has reached.
    f.StartLevelWith(1, 8);
    f.game.Grid[1][7] = '2';
    f.game.Timer1Tick();
    EXPECT_TRUE(f.game.GameOverLabel.shown);
    EXPECT_EQ(f.game.GameOverLabel.colour, kBrightWhite);
}

TEST(Levels, NumericValueReadsCaptionsAsTheGameWritesThem) {
    EXPECT_EQ(NumericValue("15"), 15);
    EXPECT_EQ(NumericValue(" 5"), 5);
    EXPECT_EQ(NumericValue("-2"), -2);
    EXPECT_EQ(NumericValue("10"), 10);
    EXPECT_EQ(NumericValue("l 1"), 0);
    EXPECT_EQ(NumericValue(""), 0);
}

}  // namespace
}  // namespace engine
