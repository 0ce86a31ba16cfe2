// SPDX-License-Identifier: MIT
// Turning the falling brick with the turn key: the fit at the top-left corner, and refused turns.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace engine {
namespace {

using testing::EmptyRows;
using testing::GameFixture;

// A landed cell by board row and column; the test subtracts kFirstColumn to index into the row
// string.
struct Occupied {
    int row, column;
};

// kind and turns describe the brick already placed at column and row; turned says whether one more
// Turn should succeed.
struct TurnCase {
    std::string name;
    int kind, turns, column, row;
    std::vector<Occupied> occupied;
    bool turned;
};

class Turning : public ::testing::TestWithParam<TurnCase> {};

// Turn keeps the brick's column and row and only advances turns, wrapping from 3 to 0; a refused
// turn leaves the brick, the board and the cues untouched.
TEST_P(Turning, FitsAtTheCornerOrIsRefused) {
    const TurnCase& c = GetParam();
    GameFixture f;
    std::vector<std::string> rows = EmptyRows(kRows);
    for (const Occupied& o : c.occupied)
        rows[o.row][o.column - kFirstColumn] = '2';
    f.setup.StartLevel(10, 8).LandedCells(rows).FallingBrick(c.kind, c.column, c.row, c.turns);
    const std::vector<std::string> before = f.BoardWithBrick();
    f.ports.Forget();
    f.game.Press(Key::Turn);
    const Brick expected{c.kind, c.turned ? (c.turns + 1) % 4 : c.turns, c.column, c.row};
    EXPECT_EQ(f.game.fallingBrick(), expected);
    if (c.turned) {
        EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::Turn});
    } else {
        EXPECT_TRUE(f.ports.cues.empty());
        EXPECT_EQ(f.BoardWithBrick(), before);
    }
}

// The bar keeps its top-left corner when turned: standing up from row 17 it reaches the floor and
// from row 18 it would pass it; lying down from column 10 it reaches the last column, and from 11
// or 12 it would pass it.
INSTANTIATE_TEST_SUITE_P(
    Board, Turning,
    ::testing::Values(
        TurnCase{"FlatBarAtRow18CannotStandUp", 4, 1, 5, 18, {}, false},
        TurnCase{"FlatBarAtRow17StandsUp", 4, 1, 5, 17, {}, true},
        TurnCase{"UprightBarAtColumn11CannotLieDown", 4, 0, 11, 5, {}, false},
        TurnCase{"UprightBarAtColumn10LiesDown", 4, 0, 10, 5, {}, true},
        TurnCase{"UprightBarTurnedTwiceAtColumn12CannotLieDown", 4, 2, 12, 3, {}, false},
        TurnCase{"FlatBarTurnedThreeTimesAtRow18CannotStandUp", 4, 3, 5, 18, {}, false},
        TurnCase{"LeftWallNeverRefuses", 1, 0, 1, 5, {}, true},
        // kind 7 turned once is "50", "55", "50"; turned again "555", "050": its empty place
        // (6, 7) may lie on an occupied cell, its filled cell (5, 7) may not.
        TurnCase{"OccupiedUnderAnEmptyPlaceDoesNotBlock", 7, 1, 5, 5, {{6, 7}}, true},
        TurnCase{"OccupiedUnderAFilledCellBlocks", 7, 1, 5, 5, {{5, 7}}, false}),
    [](const auto& info) { return info.param.name; });

// Each of four presses sounds Turn and takes its shape from kOrientationTable at turns mod 4;
// after the fourth the shape equals kCatalogue[kind], so the table's entry 0 is the catalogue
// shape.
TEST(Turning, FourTurnsReturnEveryKindToItsSpawnOrientation) {
    for (int kind = 1; kind <= kKinds; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        GameFixture f;
        f.setup.StartLevel(10, 8).FallingBrick(kind, 5, 5);
        for (int turns = 1; turns <= 4; ++turns) {
            f.ports.Forget();
            f.game.Press(Key::Turn);
            ASSERT_EQ(f.ports.cues, std::vector<Cue>{Cue::Turn});
            EXPECT_EQ(f.game.fallingBrick()->shape(), kOrientationTable[kind][turns % 4]);
        }
        EXPECT_EQ(f.game.fallingBrick()->shape(), kCatalogue[kind]);
    }
}

// Kinds 3, 8 and 19 look the same after a turn, yet the press still counts: the Turn cue sounds
// and the board looks as before.
TEST(Turning, BricksThatLookTheSameStillTurnWithTheirCue) {
    for (int kind : {3, 8, 19}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        GameFixture f;
        f.setup.StartLevel(9, kind);
        const std::vector<std::string> before = f.BoardWithBrick();
        f.ports.Forget();
        f.game.Press(Key::Turn);
        EXPECT_EQ(f.ports.cues, std::vector<Cue>{Cue::Turn});
        EXPECT_EQ(f.BoardWithBrick(), before);
        EXPECT_EQ(f.game.fallingBrick()->shape(), kCatalogue[kind]);
    }
}

}  // namespace
}  // namespace engine
