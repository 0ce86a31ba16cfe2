// SPDX-License-Identifier: MIT
// Keys, pause, panels, the main buttons' states and the cues of the window's lifecycle.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace engine {
namespace {

using testing::EmptyRows;
using testing::GameFixture;
using TimerWrite = testing::FakePorts::TimerWrite;

// The set-up places kind 7, the T, at column 7, and Forget drops what that start recorded so only
// the key's cue is compared. After one Left the T's lower row covers columns 6 to 8 and its top
// cell column 7, which is string index 6 because the strings begin at the first column.
TEST(Keys, MoveLeftAndRightWithCue) {
    GameFixture f;
    f.setup.StartLevel(1, 7);
    f.ports.Forget();
    f.game.Press(Key::Left);
    EXPECT_EQ(f.game.fallingBrick()->column, 6);
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::Move});
    EXPECT_EQ(f.BoardWithBrick()[0], "0000005000000");
    EXPECT_EQ(f.BoardWithBrick()[1], "0000055500000");
    f.game.Press(Key::Right);
    f.game.Press(Key::Right);
    EXPECT_EQ(f.game.fallingBrick()->column, 8);
}

// Each arrangement leaves no brick free to move, and the four keys must then change neither the
// brick, nor the fall interval, nor play a cue or write a timer.
TEST(Keys, IgnoredWhenNothingMayMove) {
    struct Case {
        std::string name;
        std::function<void(GameFixture&)> arrange;
    };
    const std::vector<Case> cases = {
        {"before any level", [](GameFixture&) {}},
        {"paused",
         [](GameFixture& f) {
             f.setup.StartLevel(1, 7);
             f.game.Click(Button::Pause);
         }},
        {"About open",
         [](GameFixture& f) {
             f.setup.StartLevel(1, 7);
             f.game.Click(Button::About);
         }},
        {"restart question open",
         [](GameFixture& f) {
             f.setup.StartLevel(1, 7);
             f.game.Click(Button::StartLevel);
         }},
        {"resting on the floor",
         [](GameFixture& f) { f.setup.StartLevel(1, 7).FallingBrick(7, 7, 19); }},
        {"resting on a landed cell",
         [](GameFixture& f) {
             std::vector<std::string> rows = EmptyRows(kRows);
             // With index 0 as the first column, string index 8 is column 9, so the T at column 7
             // cannot go down.
             rows[2][8] = '3';  // under the right end of the T's lower row
             f.setup.StartLevel(1, 7).LandedCells(rows);
         }},
        {"game over",
         [](GameFixture& f) {
             std::vector<std::string> rows = EmptyRows(kRows);
             // String index 6 is column 7, under the left end of the T's lower row, so the first
             // FallTick finds the new brick blocked and ends the game.
             rows[2][6] = '3';
             f.setup.StartLevel(1, 7).LandedCells(rows);
             f.game.FallTick();
         }},
        // Between a level start and its first tick no brick falls; the last brick of the level
        // before must not be moved or painted onto the new board.
        {"level started, first brick not yet in",
         [](GameFixture& f) { f.setup.StartLevel(1, 7).StartLevel(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture f;
        c.arrange(f);
        // The brick and interval are taken after arranging, and Forget runs after them, so only
        // what the key presses themselves cause is checked.
        const std::optional<Brick> brick = f.game.fallingBrick();
        const std::chrono::milliseconds interval = f.game.fallInterval();
        f.ports.Forget();
        // Down is included because in play it writes the fast fall interval, as the test below
        // shows.
        for (Key key : {Key::Left, Key::Right, Key::Turn, Key::Down})
            f.game.Press(key);
        EXPECT_EQ(f.game.fallingBrick(), brick);
        EXPECT_EQ(f.game.fallInterval(), interval);
        EXPECT_TRUE(f.ports.cues.empty());
        EXPECT_TRUE(f.ports.timerWrites.empty());
    }
}

// Ten Lefts from column 7 stop after six moves at column 1, and the press at the wall plays no
// Move cue. Twenty Rights stop at column 11, where the three-wide T reaches the last column, 13.
TEST(Keys, WallsStopMovesSilently) {
    GameFixture f;
    f.setup.StartLevel(1, 7);
    for (int i = 0; i < 10; ++i)
        f.game.Press(Key::Left);
    EXPECT_EQ(f.game.fallingBrick()->column, 1);
    f.ports.Forget();
    f.game.Press(Key::Left);
    EXPECT_TRUE(f.ports.cues.empty());
    for (int i = 0; i < 20; ++i)
        f.game.Press(Key::Right);
    EXPECT_EQ(f.game.fallingBrick()->column, 11);  // three wide: columns 11..13
}

TEST(Keys, SideMoveNeverCoversLandedCells) {
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    // Kind 1 at column 7 puts its bottom cell at column 8, so only that inner cell is beside the
    // landed cell, while the overhanging top-left cell has a free column on its left. Left must be
    // refused, and after three falls the landed cell must still read 4.
    rows[2][6] = '4';  // column 7, beside the bottom cell of "11", "01", "01" at column 7
    f.setup.StartLevel(2, 1).LandedCells(rows);
    f.game.Press(Key::Left);
    EXPECT_EQ(f.game.fallingBrick()->column, 7);
    for (int i = 0; i < 3; ++i)
        f.game.FallTick();
    EXPECT_EQ(f.game.board().At(2, 7), 4);
}

// Three presses of Down give one write of the 7 ms fast interval and no cue; after a tick, Right
// still moves the brick from 7 to 8.
TEST(Keys, DownSetsTheFastIntervalOnce) {
    GameFixture f;
    f.setup.StartLevel(1, 7);
    f.ports.Forget();
    f.game.Press(Key::Down);
    f.game.Press(Key::Down);
    f.game.Press(Key::Down);
    EXPECT_EQ(f.ports.timerWrites, (std::vector<TimerWrite>{{Timer::Fall, 7ms}}));
    EXPECT_TRUE(f.ports.cues.empty());
    // Sideways during the fast fall still works.
    f.game.FallTick();
    f.game.Press(Key::Right);
    EXPECT_EQ(f.game.fallingBrick()->column, 8);
}

// Level 4 runs at 140 ms, so reading 7 ms after continuing shows that the fast fall survives the
// pause; the fall timer reads 0 ms while paused. Continuing also focuses the playfield once more.
TEST(Pause, ContinueRestoresTheFastInterval) {
    GameFixture f;
    f.setup.StartLevel(4, 7);
    f.game.Press(Key::Down);
    f.game.Click(Button::Pause);
    EXPECT_EQ(f.game.fallInterval(), 0ms);
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    EXPECT_EQ(f.game.playState(), PlayState::Paused);
    const int focus = f.ports.playfieldFocused;
    f.game.Click(Button::Pause);
    EXPECT_EQ(f.game.fallInterval(), 7ms);
    EXPECT_NE(f.game.playState(), PlayState::Paused);
    EXPECT_EQ(f.ports.playfieldFocused, focus + 1);
}

// Opening a panel stops the fall timer and disables the main buttons; closing must bring back the
// play state, the brick, and the interval: 0 ms when idle or paused, 7 ms during a fast fall, and
// 130 ms, the speed of level 5, in play. Pause is clickable afterwards only when a level has been
// started.
TEST(Panels, ClosingResumesAsTheGameWas) {
    struct Case {
        std::string name;
        std::function<void(GameFixture&)> arrange;
        Button open, close;
        std::chrono::milliseconds interval;  // after closing
        bool pauseEnabled;
    };
    const std::vector<Case> cases = {
        {"About before any level", [](GameFixture&) {}, Button::About, Button::AboutOk, 0ms, false},
        {"Help before any level", [](GameFixture&) {}, Button::Help, Button::HelpOk, 0ms, false},
        {"About while paused",
         [](GameFixture& f) {
             f.setup.StartLevel(1, 7);
             f.game.Click(Button::Pause);
         },
         Button::About, Button::AboutOk, 0ms, true},
        {"Help during a fast fall",
         [](GameFixture& f) {
             f.setup.StartLevel(2, 7);
             f.game.Press(Key::Down);
         },
         Button::Help, Button::HelpOk, 7ms, true},
        {"restart question NO in play", [](GameFixture& f) { f.setup.StartLevel(5, 7); },
         Button::StartLevel, Button::RestartNo, 130ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture f;
        c.arrange(f);
        const PlayState play = f.game.playState();
        const std::optional<Brick> brick = f.game.fallingBrick();
        f.game.Click(c.open);
        EXPECT_EQ(f.game.fallInterval(), 0ms);
        for (Button b :
             {Button::StartLevel, Button::About, Button::Exit, Button::Pause, Button::Help}) {
            EXPECT_FALSE(f.game.CanClick(b));
        }
        EXPECT_TRUE(f.game.CanClick(c.close));
        f.game.FallTick();  // a late tick changes nothing while stopped
        f.game.Click(c.close);
        EXPECT_EQ(f.game.playState(), play);
        EXPECT_EQ(f.game.fallingBrick(), brick);
        EXPECT_EQ(f.game.fallInterval(), c.interval);
        EXPECT_EQ(f.game.CanClick(Button::Pause), c.pauseEnabled);
        for (Button b : {Button::StartLevel, Button::About, Button::Exit, Button::Help})
            EXPECT_TRUE(f.game.CanClick(b));
        EXPECT_FALSE(f.game.CanClick(c.close));
        EXPECT_GT(f.ports.playfieldFocused, 0);
        EXPECT_TRUE(f.game.IsConsistent());
    }
}

// Before any level each of these buttons is unclickable, and clicking it anyway leaves the game
// idle with no timer written and Start still clickable.
TEST(Panels, ButtonsOfHiddenPanelsAndDisabledButtonsCannotBeClicked) {
    GameFixture f;
    for (Button b : {Button::AboutOk, Button::Pause, Button::RestartYes, Button::RestartNo,
                     Button::HelpOk, Button::FinishedOk}) {
        EXPECT_FALSE(f.game.CanClick(b));
        f.game.Click(b);
    }
    EXPECT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_EQ(f.game.fallInterval(), 0ms);
    EXPECT_TRUE(f.game.CanClick(Button::StartLevel));
    EXPECT_TRUE(f.ports.timerWrites.empty());
}

TEST(Panels, AboutOpenedBehindTheFinishedGameStaysModal) {
    // FinishTheGame leaves one gap in the floor row at column 1 and lands a single cell there on
    // level 10 with one line left. About opened over the Finished panel keeps Start and Help
    // disabled after Finished is closed, until About itself is closed.
    GameFixture f;
    f.FinishTheGame();
    ASSERT_TRUE(f.game.Shown(Panel::Finished));
    f.game.Click(Button::About);
    ASSERT_TRUE(f.game.Shown(Panel::About));
    f.game.Click(Button::FinishedOk);
    EXPECT_FALSE(f.game.Shown(Panel::Finished));
    EXPECT_FALSE(f.game.CanClick(Button::StartLevel));
    EXPECT_FALSE(f.game.CanClick(Button::Help));
    f.game.Click(Button::AboutOk);
    EXPECT_TRUE(f.game.CanClick(Button::StartLevel));
    EXPECT_TRUE(f.game.IsConsistent());
}

// Exit only requests the close; WindowClosing then stops the fall timer and the blink timer, in
// that order, and plays Goodbye through PlayToEnd rather than Play.
TEST(Lifecycle, CuesOfOpeningAndClosing) {
    GameFixture f;
    f.game.WindowOpened();
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::Welcome});
    f.setup.StartLevel(1, 7);
    f.game.Click(Button::Exit);
    EXPECT_EQ(f.ports.closeRequests, 1);
    f.ports.Forget();
    f.game.WindowClosing();
    // Both timers stop before the goodbye cue holds the program.
    EXPECT_EQ(f.ports.timerWrites,
              (std::vector<TimerWrite>{{Timer::Fall, 0ms}, {Timer::Blink, 0ms}}));
    EXPECT_TRUE(f.ports.cues.empty());
    EXPECT_EQ(f.ports.cuesPlayedToEnd, std::vector<Cue>{Cue::Goodbye});
}

}  // namespace
}  // namespace engine
