// Whether the falling brick may move down, left or right.
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace engine {
namespace {

struct Occupied {
    int row, column;
};

struct CollisionCase {
    std::string name;
    int kind, x, y;
    std::vector<Occupied> occupied;
    int below, left, right;  // expected BlockedBelow, and BlockedSide after CheckLeft / CheckRight
};

class Collision : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(Collision, Flags) {
    const CollisionCase& c = GetParam();
    testing::GameFixture f;
    f.SetBoard({});
    for (const Occupied& o : c.occupied)
        f.game.Grid[o.row][o.column] = '4';
    f.PlaceBrick(c.kind, c.x, c.y);

    f.game.BlockedBelow = 1;  // always written
    f.game.CheckDown();
    EXPECT_EQ(f.game.BlockedBelow, c.below) << "below";
    f.game.BlockedSide = 0;
    f.game.CheckLeft();
    EXPECT_EQ(f.game.BlockedSide, c.left) << "left";
    f.game.BlockedSide = 0;
    f.game.CheckRight();
    EXPECT_EQ(f.game.BlockedSide, c.right) << "right";
}

INSTANTIATE_TEST_SUITE_P(
    Board, Collision,
    ::testing::Values(
        // kind 7 is "050" over "555", two rows high
        CollisionCase{"FreeBoardAwayFromWalls", 7, 5, 5, {}, 0, 0, 0},
        CollisionCase{"TwoRowsHighAtRow19OnFloor", 7, 5, 19, {}, 1, 0, 0},
        CollisionCase{"TwoRowsHighAtRow18AboveEmptyRow20", 7, 5, 18, {}, 0, 0, 0},
        CollisionCase{"ThreeWideAtColumn11TouchesRightWall", 7, 11, 5, {}, 0, 0, 1},
        CollisionCase{"ThreeWideAtColumn10TestsColumn13", 7, 10, 5, {{6, 13}}, 0, 0, 1},
        CollisionCase{"AtColumn1BlockedLeft", 7, 1, 5, {}, 0, 1, 0},
        // kind 1 is "11", "01", "01": its top-left cell overhangs
        CollisionCase{"CellBelowLowestRow", 1, 5, 10, {{13, 6}}, 1, 0, 0},
        CollisionCase{"CellBelowOverhangingCell", 1, 5, 10, {{11, 5}}, 1, 1, 0},
        CollisionCase{"OccupiedBesideTopRowOnLeft", 1, 5, 10, {{10, 4}}, 0, 1, 0},
        // Every cell is tested sideways: the bottom cell of kind 1 may not slide onto (12, 5),
        // nor the top cell of kind 7 onto (5, 7) when moving right.
        CollisionCase{"InnerCellBesideOccupiedOnLeft", 1, 5, 10, {{12, 5}}, 0, 1, 0},
        CollisionCase{"InnerCellBesideOccupiedOnRight", 7, 4, 5, {{5, 6}}, 0, 0, 1},
        CollisionCase{"DiagonalNeighbourDoesNotBlock", 7, 5, 5, {{5, 4}, {5, 8}}, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(CollisionSide, NeverClearsTheFlag) {
    testing::GameFixture f;
    f.SetBoard({});
    f.PlaceBrick(7, 5, 5);
    f.game.BlockedSide = 1;
    f.game.CheckLeft();
    EXPECT_EQ(f.game.BlockedSide, 1);
    f.game.CheckRight();
    EXPECT_EQ(f.game.BlockedSide, 1);
}

TEST(CollisionSide, WallReadsColumnZeroAsOccupied) {
    testing::GameFixture f;
    f.SetBoard({});
    f.PlaceBrick(4, 1, 3);  // the upright bar against the left wall
    f.game.BlockedSide = 0;
    f.game.CheckLeft();
    EXPECT_EQ(f.game.BlockedSide, 1);
    EXPECT_EQ(f.game.Grid[3][0], kUnwrittenCell);
}

}  // namespace
}  // namespace engine
