// SPDX-License-Identifier: MIT
// The fall timer's tick: the first brick of a level, a fall, a landing, game over, and ticks that
// change nothing.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace engine {
namespace {

using testing::EmptyRows;
using testing::GameFixture;
using testing::RandomForKind;
using TimerWrite = testing::FakePorts::TimerWrite;

TEST(Tick, FirstTickBringsABrickInAtTheTopSilently) {
    GameFixture f;
    f.game.Click(Button::StartLevel);
    f.ports.Forget();
    f.ports.randoms.push_back(RandomForKind(7, 1));
    f.game.FallTick();
    EXPECT_EQ(f.game.fallingBrick(), (Brick{7, 0, 7, 0}));
    EXPECT_TRUE(f.ports.cues.empty());
    EXPECT_EQ(f.ports.timerWrites, (std::vector<TimerWrite>{{Timer::Fall, 170ms}}));
    EXPECT_EQ(f.BoardWithBrick()[0], "0000000500000");
    EXPECT_EQ(f.BoardWithBrick()[1], "0000005550000");
}

TEST(Tick, FallStepMovesOneRowWithTheCueOfItsSpeed) {
    GameFixture f;
    f.setup.StartLevel(1, 7);
    f.ports.Forget();
    f.game.FallTick();
    EXPECT_EQ(f.game.fallingBrick()->row, 1);
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::FallStep});
    EXPECT_EQ(f.BoardWithBrick()[0], "0000000000000");
    EXPECT_EQ(f.BoardWithBrick()[1], "0000000500000");
    EXPECT_EQ(f.BoardWithBrick()[2], "0000005550000");

    f.game.Press(Key::Down);
    f.ports.Forget();
    f.game.FallTick();
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::FastFallStep});
}

TEST(Tick, LandingAfterAFastFallKeepsTheCellsAndTheNextBrickStartsAfresh) {
    GameFixture f;
    f.setup.StartLevel(1, 1);  // "11", "01", "01"
    f.game.Press(Key::Turn);
    f.game.Press(Key::Turn);  // "10", "10", "11"
    f.game.Press(Key::Down);
    ASSERT_EQ(f.game.fallInterval(), 7ms);
    std::vector<Cue> cues;
    while (f.game.fallingBrick()->row < 18) {
        f.game.FallTick();
        cues.push_back(f.ports.cues.back());
    }
    EXPECT_EQ(cues, std::vector<Cue>(18, Cue::FastFallStep));
    f.ports.Forget();
    f.ports.randoms.push_back(RandomForKind(8, 1));
    f.game.FallTick();  // lands and brings the next brick in
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::Landing});
    EXPECT_EQ(f.Board(18),
              (std::vector<std::string>{"0000001000000", "0000001000000", "0000001100000"}));
    // The next brick comes in unturned, at the level's speed.
    EXPECT_EQ(f.game.fallingBrick(), (Brick{8, 0, 7, 0}));
    EXPECT_EQ(f.game.fallInterval(), 170ms);
    f.ports.Forget();
    f.game.FallTick();
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::FallStep});
}

TEST(Tick, EmptyPlacesOfABrickNeverOverwriteLandedCells) {
    GameFixture f;
    // "050" over "555" at column 6 of row 18: its empty place (18, 6) lies over a landed cell.
    f.setup.StartLevel(1, 7).LandedCells({"0000090000000", "0000000000000", "0000009000000"});
    f.setup.FallingBrick(7, 6, 18);
    f.game.FallTick();
    EXPECT_EQ(f.Board(18),
              (std::vector<std::string>{"0000095000000", "0000055500000", "0000009000000"}));
}

TEST(Tick, BlockedAtTheTopEndsTheGame) {
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    rows[2][7] = '3';  // directly below the T's lower row
    f.setup.StartLevel(3, 7).LandedCells(rows);
    f.ports.Forget();
    f.ports.randoms = {RandomForKind(11, 3)};
    f.game.FallTick();
    EXPECT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_EQ(f.game.fallInterval(), 0ms);
    EXPECT_TRUE(f.game.gameOver().has_value());
    EXPECT_TRUE(f.game.StartRestarts());
    EXPECT_EQ(f.game.levelToStart(), 3);
    EXPECT_TRUE(f.game.CanClick(Button::StartLevel));
    EXPECT_FALSE(f.game.CanClick(Button::Pause));
    EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::GameOver});
    EXPECT_EQ(f.ports.timerWrites,
              (std::vector<TimerWrite>{{Timer::Fall, 0ms}, {Timer::Blink, 250ms}}));
    // The blocked brick never reaches the board.
    EXPECT_EQ(f.Board(), rows);
    // The lost T stays where it was; one further brick, the bar of three, comes in at the top;
    // then 22 rows of 13 random squares cover the playfield, the last row below the floor.
    ASSERT_TRUE(f.game.gameOver());
    EXPECT_EQ(f.game.gameOver()->lost, (Brick{7, 0, 7, 0}));
    EXPECT_EQ(f.game.gameOver()->last, (Brick{11, 0, 7, 0}));
    EXPECT_EQ(f.game.gameOver()->cover.size(), 22u);
    EXPECT_FALSE(f.game.fallingBrick());
    EXPECT_TRUE(f.game.IsConsistent());
}

TEST(Tick, BrickComeInOverLandedCellsEndsTheGameInsteadOfFallingThrough) {
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    rows[0][7] = '6';  // under the T's top cell, with nothing under its lower row
    f.setup.StartLevel(1, 7).LandedCells(rows);
    f.game.FallTick();
    EXPECT_EQ(f.game.playState(), PlayState::Idle);
    EXPECT_TRUE(f.game.gameOver().has_value());
    EXPECT_EQ(f.Board(), rows);
}

TEST(Tick, GameOverCoverColoursAreOneToThirteen) {
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    rows[2][6] = '1';
    f.setup.StartLevel(1, 7).LandedCells(rows);
    f.ports.Forget();
    f.ports.randoms = {RandomForKind(8, 1), 0.0f, 0.99999994f};
    f.game.FallTick();
    // After the single cell, the first two squares of the cover: colour 1 (r = 0) and colour 13
    // (r just below 1); the rest in the colour of the fallback.
    ASSERT_TRUE(f.game.gameOver());
    EXPECT_EQ(f.game.gameOver()->last.kind, 8);
    const auto& cover = f.game.gameOver()->cover;
    EXPECT_EQ(cover[0][0], 1);
    EXPECT_EQ(cover[0][1], 13);
    EXPECT_EQ(cover[kCoverRows - 1][kColumns - 1], 1);
}

TEST(Tick, IgnoredUnlessALevelIsInPlay) {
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
        {"level complete",
         [](GameFixture& f) {
             f.setup.StartLevel(1, 8)
                 .LinesLeft(1)
                 .LandedCells({"1111110111111"})
                 .FallingBrick(8, 7, 20);
             f.game.FallTick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture f;
        c.arrange(f);
        const std::optional<Brick> brick = f.game.fallingBrick();
        f.ports.Forget();
        f.game.FallTick();
        EXPECT_EQ(f.game.fallingBrick(), brick);
        EXPECT_TRUE(f.ports.cues.empty());
    }
}

TEST(Tick, SingleCellOnTheFloorLandsAsOneCell) {
    GameFixture f;
    f.setup.StartLevel(1, 8).FallingBrick(8, 7, kFloorRow);
    f.game.FallTick();
    std::vector<std::string> expected = EmptyRows(kRows);
    expected[kFloorRow][6] = '6';
    EXPECT_EQ(f.Board(), expected);
}

}  // namespace
}  // namespace engine
