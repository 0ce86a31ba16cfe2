// SPDX-License-Identifier: MIT
// The board's one question: does a brick fit at a place. The playfield's walls and floor count as
// occupied cells, so a brick fits one row down, one column left or right exactly when it may move
// there.
#include <gtest/gtest.h>

#include "engine/board.h"

namespace engine {
namespace {

struct Occupied {
    int row, column;
};

struct FitCase {
    std::string name;
    int kind, column, row;
    std::vector<Occupied> occupied;
    bool down, left, right;  // whether the brick fits one row down, one column left, one right
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, DownLeftRight) {
    const FitCase& c = GetParam();
    Board board;
    for (const Occupied& o : c.occupied)
        board.Set(o.row, o.column, 4);
    const Brick brick{c.kind, 0, c.column, c.row};
    ASSERT_TRUE(board.Fits(brick)) << "the brick itself stands on free cells";
    EXPECT_EQ(board.Fits(brick.Moved(0, 1)), c.down) << "down";
    EXPECT_EQ(board.Fits(brick.Moved(-1, 0)), c.left) << "left";
    EXPECT_EQ(board.Fits(brick.Moved(1, 0)), c.right) << "right";
}

INSTANTIATE_TEST_SUITE_P(
    Board, Fit,
    ::testing::Values(
        // kind 7 is "050" over "555", two rows high
        FitCase{"FreeBoardAwayFromWalls", 7, 5, 5, {}, true, true, true},
        FitCase{"TwoRowsHighAtRow19OnTheFloor", 7, 5, 19, {}, false, true, true},
        FitCase{"TwoRowsHighAtRow18AboveEmptyRow20", 7, 5, 18, {}, true, true, true},
        FitCase{"ThreeWideAtColumn11AgainstTheRightWall", 7, 11, 5, {}, true, true, false},
        FitCase{
            "ThreeWideAtColumn10BesideAnOccupiedColumn13", 7, 10, 5, {{6, 13}}, true, true, false},
        FitCase{"AtColumn1AgainstTheLeftWall", 7, 1, 5, {}, true, false, true},
        // kind 1 is "11", "01", "01": its top-left cell overhangs
        FitCase{"OccupiedBelowTheLowestRow", 1, 5, 10, {{13, 6}}, false, true, true},
        FitCase{"OccupiedBelowTheOverhangingCell", 1, 5, 10, {{11, 5}}, false, false, true},
        FitCase{"OccupiedBesideTheTopRowOnTheLeft", 1, 5, 10, {{10, 4}}, true, false, true},
        // Every cell counts sideways, not only the outermost column of the bounding box: the
        // bottom cell of kind 1 may not slide onto (12, 5), nor the top cell of kind 7 onto
        // (5, 7).
        FitCase{"InnerCellBesideAnOccupiedCellOnTheLeft", 1, 5, 10, {{12, 5}}, true, false, true},
        FitCase{"InnerCellBesideAnOccupiedCellOnTheRight", 7, 4, 5, {{5, 6}}, true, true, false},
        FitCase{"DiagonalNeighboursDoNotBlock", 7, 5, 5, {{5, 4}, {5, 8}}, true, true, true}),
    [](const auto& info) { return info.param.name; });

TEST(Board, CellsOutsideThePlayfieldCountAsOccupied) {
    const Board board;
    EXPECT_TRUE(board.IsFree(kTopRow, kFirstColumn));
    EXPECT_TRUE(board.IsFree(kFloorRow, kLastColumn));
    EXPECT_FALSE(board.IsFree(kTopRow - 1, kFirstColumn));
    EXPECT_FALSE(board.IsFree(kFloorRow + 1, kFirstColumn));
    EXPECT_FALSE(board.IsFree(5, kFirstColumn - 1));
    EXPECT_FALSE(board.IsFree(5, kLastColumn + 1));
    // The bar of four lying flat fits against the right wall, one column further it does not.
    EXPECT_TRUE(board.Fits(Brick{4, 1, 10, 20}));
    EXPECT_FALSE(board.Fits(Brick{4, 1, 11, 20}));
}

}  // namespace
}  // namespace engine
