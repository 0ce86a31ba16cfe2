// The game tick: first placement, fall, landing, game over, and ticks that change nothing.
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace engine {
namespace {

using testing::GameFixture;
using testing::RandomForKind;

TEST(Tick, FirstTickPlacesBrickAtSpawnSilently) {
    GameFixture f;
    f.game.Click(Button::Command1);
    f.ports.Forget();
    f.ports.randoms.push_back(RandomForKind(7, 11));
    f.game.Timer1Tick();
    EXPECT_EQ(f.game.BrickKind, 7);
    EXPECT_EQ(f.game.BrickX, 7);
    EXPECT_EQ(f.game.BrickY, 0);
    EXPECT_EQ(f.game.BrickPixelX, 900);
    EXPECT_EQ(f.game.BrickPixelY, 0);
    EXPECT_EQ(f.game.Landed, 0);
    EXPECT_TRUE(f.ports.cues.empty());
    EXPECT_EQ(f.ports.timerWrites,
              (std::vector<testing::FakePorts::TimerWrite>{{TimerId::Timer1, 170}}));
}

TEST(Tick, FallStepMovesOneRowWithCueByInterval) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    f.ports.Forget();
    f.game.Timer1Tick();
    EXPECT_EQ(f.game.BrickY, 1);
    EXPECT_EQ(f.game.BrickPixelY, 155);
    EXPECT_EQ(f.ports.cues, std::vector<int>{1});
    // Erase four cells (fill only), draw four (fill and outline).
    ASSERT_EQ(f.ports.paints.size(), 12u);
    EXPECT_EQ(f.ports.paints[0].rect, (TwipRect{1060, 5, 1200, 145}));
    EXPECT_EQ(f.ports.paints[0].colour, kPalette[kLightYellow]);
    EXPECT_EQ(f.ports.paints[4].rect, (TwipRect{1060, 160, 1200, 300}));
    EXPECT_EQ(f.ports.paints[4].colour, kPalette[5]);

    f.game.KeyDown(kKeyDown, 0);
    f.ports.Forget();
    f.game.Timer1Tick();
    EXPECT_EQ(f.ports.cues, std::vector<int>{2});
}

TEST(Tick, LandingAfterFastDropCopiesCellsAndRestoresSpeed) {
    GameFixture f;
    f.StartLevelWith(1, 1);  // "11", "01", "01"
    f.game.KeyDown(kKeyDown, 0);
    ASSERT_EQ(f.game.Timer1Interval, 7);
    std::vector<int> cues;
    while (f.game.BrickY < 18) {
        f.game.Timer1Tick();
        cues.push_back(f.ports.cues.back());
    }
    EXPECT_EQ(cues, std::vector<int>(18, 2));
    f.ports.Forget();
    f.ports.randoms.push_back(RandomForKind(8, 11));
    f.game.Timer1Tick();  // lands and places the next brick
    EXPECT_EQ(f.ports.cues, std::vector<int>{4});
    EXPECT_EQ(f.Board(18),
              (std::vector<std::string>{"0000001100000", "0000000100000", "0000000100000"}));
    EXPECT_EQ(f.game.Timer1Interval, 170);
    EXPECT_EQ(f.game.BrickKind, 8);
    EXPECT_EQ(f.game.FastDrop, 0);
    EXPECT_EQ(f.game.BrickY, 0);
    // Landing paints nothing; only the new brick is drawn.
    EXPECT_EQ(f.ports.paints.size(), 2u);
}

TEST(Tick, EmptyPlacesOfABrickNeverOverwriteLandedCells) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    f.SetBoard({"0000009000000"});
    f.PlaceBrick(7, 6, 18);    // "050" over "555": the empty place (18, 6) lies over ...
    f.game.Grid[18][6] = '9';  // ... an occupied cell
    f.game.Timer1Tick();
    EXPECT_EQ(f.game.Grid[18][6], '9');
    EXPECT_EQ(f.game.Grid[18][7], '5');
    EXPECT_EQ(f.game.Grid[19][6], '5');
}

TEST(Tick, BlockedAtTopEndsGame) {
    GameFixture f;
    f.StartLevelWith(3, 7);
    f.game.Grid[2][8] = '3';  // directly below the T's lower row
    f.ports.Forget();
    f.ports.randoms = {RandomForKind(11, 13)};
    f.game.Timer1Tick();
    EXPECT_EQ(f.game.GameRunning, 0);
    EXPECT_EQ(f.game.Timer1Interval, 0);
    EXPECT_EQ(f.game.BrickKind, 11);  // one further brick chosen and painted
    EXPECT_TRUE(f.game.GameOverLabel.shown);
    EXPECT_EQ(f.game.Timer2Interval, 250);
    EXPECT_EQ(f.game.Command1.caption, "Restart Level 3");
    EXPECT_TRUE(f.game.Command1.enabled);
    EXPECT_FALSE(f.game.Command5.enabled);
    EXPECT_EQ(f.ports.cues, std::vector<int>{5});
    // The blocked brick never reaches the board.
    for (int c = 1; c <= 13; ++c)
        EXPECT_EQ(f.game.Grid[0][c], '0');
    EXPECT_EQ(f.game.Grid[1][8], '0');
    // 22 rows x 13 random cells, each filled and outlined, after the brick's paint.
    int fills = 0;
    for (const auto& op : f.ports.paints)
        fills += op.kind == testing::PaintOp::kFill;
    EXPECT_GE(fills, 22 * 13);
    const auto& last = f.ports.paints.back();
    EXPECT_EQ(last.rect, (TwipRect{1840, 3260, 1980, 3400}));  // row 21, column 13
}

TEST(Tick, BrickPlacedOverLandedCellsEndsGameInsteadOfFallingThrough) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    // A landed cell under the T's top cell but nothing under its lower row.
    f.game.Grid[0][8] = '6';
    f.game.Timer1Tick();
    EXPECT_EQ(f.game.GameRunning, 0);
    EXPECT_TRUE(f.game.GameOverLabel.shown);
    EXPECT_EQ(f.game.Grid[0][8], '6');
}

TEST(Tick, GameOverFillColoursAreOneToThirteen) {
    GameFixture f;
    f.StartLevelWith(1, 7);
    f.game.Grid[2][7] = '1';
    f.ports.Forget();
    f.ports.randoms = {RandomForKind(1, 11), 0.0f, 0.99999994f};
    f.game.Timer1Tick();
    // The first two random cells: index 1 (r = 0) and index 13 (r just below 1).
    std::vector<Rgb> fills;
    for (const auto& op : f.ports.paints) {
        if (op.kind == testing::PaintOp::kFill)
            fills.push_back(op.colour);
    }
    // Kind 1 is drawn twice first (four cells each).
    ASSERT_GE(fills.size(), 10u);
    EXPECT_EQ(fills[8], kPalette[1]);
    EXPECT_EQ(fills[9], kPalette[13]);
}

TEST(Tick, IgnoredUnlessPlaying) {
    for (int running : {0, 2}) {
        GameFixture f;
        f.StartLevelWith(1, 7);
        f.game.GameRunning = static_cast<Int16>(running);
        f.ports.Forget();
        f.game.Timer1Tick();
        EXPECT_EQ(f.game.BrickY, 0);
        EXPECT_TRUE(f.ports.paints.empty());
        EXPECT_TRUE(f.ports.cues.empty());
    }
}

TEST(Tick, OneCellBrickOnFloorWritesOneCell) {
    GameFixture f;
    f.StartLevelWith(1, 8);
    f.game.BrickY = 20;
    f.game.BrickPixelY = 3100;
    f.game.Timer1Tick();
    int occupied = 0;
    for (int r = 0; r <= 21; ++r) {
        for (int c = 1; c <= 13; ++c)
            occupied += f.game.Grid[r][c] != '0';
    }
    EXPECT_EQ(occupied, 1);
    EXPECT_EQ(f.game.Grid[20][7], '6');
}

}  // namespace
}  // namespace engine
