// Keys, pause, panels, the main buttons' states and the cues of the window's lifecycle.
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace engine {
namespace {

using testing::GameFixture;
using TimerWrite = testing::FakePorts::TimerWrite;

TEST(Keys, MoveLeftAndRightWithCue) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    f.ports.Forget();
    f.game.KeyDown(kKeyLeft, 0);
    EXPECT_EQ(f.game.BrickX, 6);
    EXPECT_EQ(f.game.BrickPixelX, 745);
    EXPECT_EQ(f.ports.cues, std::vector<int>{6});
    f.game.KeyDown(kKeyRight, 0);
    f.game.KeyDown(kKeyRight, 0);
    EXPECT_EQ(f.game.BrickX, 8);
    EXPECT_EQ(f.game.BrickPixelX, 1055);
}

TEST(Keys, ModifiersAreIgnored) {
    for (int shift : {1, 2, 4, 7}) {
        GameFixture f;
        f.StartLevelWith(1, 7);
        f.game.KeyDown(kKeyLeft, shift);
        f.game.KeyDown(kKeyInsert, shift);
        f.game.KeyDown(kKeyDown, shift);
        EXPECT_EQ(f.game.BrickX, 6) << shift;
        EXPECT_EQ(f.game.RotationState, 2) << shift;
        EXPECT_EQ(f.game.FastDrop, 1) << shift;
    }
}

TEST(Keys, IgnoredWhenNothingMayMove) {
    struct Case {
        std::string name;
        std::function<void(GameFixture&)> arrange;
    };
    const std::vector<Case> cases = {
        {"before any level", [](GameFixture&) {}},
        {"paused", [](GameFixture& f) { f.game.Click(Button::Command5); }},
        {"About open", [](GameFixture& f) { f.game.Click(Button::Command3); }},
        {"restart question open", [](GameFixture& f) { f.game.Click(Button::Command1); }},
        {"resting on the floor",
         [](GameFixture& f) {
             f.game.BrickY = 19;
             f.game.BrickPixelY = 19 * 155;
         }},
        {"resting on a landed cell", [](GameFixture& f) { f.game.Grid[2][9] = '3'; }},
        // Between a level start and its first tick the brick fields describe the last brick of
        // the level before: it must not be moved or painted onto the new board.
        {"level started, first brick not yet placed",
         [](GameFixture& f) {
             f.game.Command1.caption = "Start Level 1";
             f.game.GameRunning = 0;
             f.game.Command5.enabled = true;
             f.game.Click(Button::Command1);
         }},
    };
    for (const Case& c : cases) {
        GameFixture f;
        if (c.name != "before any level")
            f.StartLevelWith(1, 7);
        c.arrange(f);
        const Int16 x = f.game.BrickX;
        const Int16 state = f.game.RotationState;
        const int interval = f.game.Timer1Interval;
        f.ports.Forget();
        for (int key : {kKeyLeft, kKeyRight, kKeyInsert, kKeyDown, kKeyUp, 32, 13}) {
            f.game.KeyDown(key, 0);
        }
        EXPECT_EQ(f.game.BrickX, x) << c.name;
        EXPECT_EQ(f.game.RotationState, state) << c.name;
        EXPECT_EQ(f.game.Timer1Interval, interval) << c.name;
        EXPECT_TRUE(f.ports.cues.empty()) << c.name;
        EXPECT_TRUE(f.ports.paints.empty()) << c.name;
    }
}

TEST(Keys, WallsStopMovesSilently) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    for (int i = 0; i < 10; ++i)
        f.game.KeyDown(kKeyLeft, 0);
    EXPECT_EQ(f.game.BrickX, 1);
    f.ports.Forget();
    f.game.KeyDown(kKeyLeft, 0);
    EXPECT_TRUE(f.ports.cues.empty());
    EXPECT_TRUE(f.ports.paints.empty());
    for (int i = 0; i < 20; ++i)
        f.game.KeyDown(kKeyRight, 0);
    EXPECT_EQ(f.game.BrickX, 11);  // three wide: columns 11..13
}

TEST(Keys, SideMoveNeverCoversLandedCells) {
    GameFixture f;
    f.StartLevelWith(2, 1);   // "11", "01", "01" at column 7, rows 0..2
    f.game.Grid[2][7] = '4';  // beside its bottom cell, under the overhang's column
    f.game.KeyDown(kKeyLeft, 0);
    EXPECT_EQ(f.game.BrickX, 7);
    for (int i = 0; i < 3; ++i)
        f.game.Timer1Tick();
    EXPECT_EQ(f.game.Grid[2][7], '4');
}

TEST(Keys, DownWritesTheIntervalOnce) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    f.ports.Forget();
    f.game.KeyDown(kKeyDown, 0);
    f.game.KeyDown(kKeyDown, 0);
    f.game.KeyDown(kKeyDown, 0);
    EXPECT_EQ(f.ports.timerWrites, (std::vector<TimerWrite>{{TimerId::Timer1, 7}}));
    EXPECT_EQ(f.game.FastDrop, 1);
    EXPECT_TRUE(f.ports.cues.empty());
    // Sideways during the fast fall still works.
    f.game.Timer1Tick();
    f.game.KeyDown(kKeyRight, 0);
    EXPECT_EQ(f.game.BrickX, 8);
}

TEST(Pause, ContinueRestoresTheFastInterval) {
    GameFixture f;
    f.StartLevelWith(4, 7);
    f.game.KeyDown(kKeyDown, 0);
    f.game.Click(Button::Command5);
    EXPECT_EQ(f.game.Timer1Interval, 0);
    EXPECT_EQ(f.game.Command5.caption, "Continue");
    EXPECT_TRUE(f.game.PauseLabel.shown);
    const unsigned focus = f.game.PlayfieldFocusRequests;
    f.game.Click(Button::Command5);
    EXPECT_EQ(f.game.Timer1Interval, 7);
    EXPECT_EQ(f.game.Command5.caption, "Pause");
    EXPECT_FALSE(f.game.PauseLabel.shown);
    EXPECT_EQ(f.game.PlayfieldFocusRequests, focus + 1);
}

TEST(Panels, ClosingResumesAsTheGameWas) {
    struct Case {
        std::string name;
        std::function<void(GameFixture&)> arrange;
        Button open, close;
        int interval;  // after closing
        bool command5Enabled;
        std::string command5Caption;
    };
    const std::vector<Case> cases = {
        {"About before any level", [](GameFixture&) {}, Button::Command3, Button::Command2, 0,
         false, "Pause"},
        {"Help before any level", [](GameFixture&) {}, Button::Command8, Button::Command9, 0, false,
         "Pause"},
        {"About while paused",
         [](GameFixture& f) {
             f.StartLevelWith(1, 7);
             f.game.Click(Button::Command5);
         },
         Button::Command3, Button::Command2, 0, true, "Continue"},
        {"Help during a fast drop",
         [](GameFixture& f) {
             f.StartLevelWith(2, 7);
             f.game.KeyDown(kKeyDown, 0);
         },
         Button::Command8, Button::Command9, 7, true, "Pause"},
        {"restart question NO in play", [](GameFixture& f) { f.StartLevelWith(5, 7); },
         Button::Command1, Button::Command7, 130, true, "Pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture f;
        c.arrange(f);
        const Int16 running = f.game.GameRunning;
        f.game.Click(c.open);
        EXPECT_EQ(f.game.Timer1Interval, 0);
        EXPECT_FALSE(f.game.Command1.enabled || f.game.Command3.enabled ||
                     f.game.Command4.enabled || f.game.Command5.enabled || f.game.Command8.enabled);
        EXPECT_TRUE(f.game.CanClick(c.close));
        f.game.Timer1Tick();  // a late tick changes nothing while stopped
        f.game.Click(c.close);
        EXPECT_EQ(f.game.GameRunning, running);
        EXPECT_EQ(f.game.Timer1Interval, c.interval);
        EXPECT_EQ(f.game.Command5.enabled, c.command5Enabled);
        EXPECT_EQ(f.game.Command5.caption, c.command5Caption);
        EXPECT_TRUE(f.game.Command1.enabled && f.game.Command3.enabled && f.game.Command4.enabled &&
                    f.game.Command8.enabled);
        EXPECT_FALSE(f.game.CanClick(c.close));
        EXPECT_TRUE(f.game.IsConsistent());
    }
}

TEST(Panels, ButtonsOfHiddenPanelsAndDisabledButtonsCannotBeClicked) {
    GameFixture f;
    for (Button b : {Button::Command2, Button::Command5, Button::Command6, Button::Command7,
                     Button::Command9, Button::Command10}) {
        EXPECT_FALSE(f.game.CanClick(b));
        f.game.Click(b);
    }
    EXPECT_EQ(f.game.GameRunning, 0);
    EXPECT_EQ(f.game.Timer1Interval, 0);
    EXPECT_TRUE(f.game.Command1.enabled);
    EXPECT_TRUE(f.ports.timerWrites.empty());
}

TEST(Panels, AboutOpenedBehindTheFinishedGameStaysModal) {
    GameFixture f;
    f.game.Picture6.shown = true;  // the game was just finished
    f.game.Click(Button::Command3);
    ASSERT_TRUE(f.game.Picture2.shown);
    f.game.Click(Button::Command10);
    EXPECT_FALSE(f.game.Picture6.shown);
    EXPECT_FALSE(f.game.Command1.enabled);
    EXPECT_FALSE(f.game.Command8.enabled);
    f.game.Click(Button::Command2);
    EXPECT_TRUE(f.game.Command1.enabled);
    EXPECT_TRUE(f.game.IsConsistent());
}

TEST(Lifecycle, CuesOfLoadAndExit) {
    GameFixture f;
    f.game.FormLoad();
    EXPECT_EQ(f.ports.cues, std::vector<int>{8});
    f.StartLevelWith(1, 7);
    f.game.Click(Button::Command4);
    EXPECT_TRUE(f.game.CloseRequested);
    f.ports.Forget();
    f.game.FormUnload();
    // Both timers stop before the goodbye cue holds the program.
    EXPECT_EQ(f.ports.timerWrites,
              (std::vector<TimerWrite>{{TimerId::Timer1, 0}, {TimerId::Timer2, 0}}));
    EXPECT_EQ(f.ports.cues, std::vector<int>{10});
}

}  // namespace
}  // namespace engine
