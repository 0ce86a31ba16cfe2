// SPDX-License-Identifier: MIT
// The brick catalogue, its orientations and which kinds each level draws.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/bricks.h"

namespace engine {
namespace {

// The quarter turn clockwise: cell (i, j) of an orientation h rows high moves to (j, h - 1 - i).
Shape TurnClockwise(const Shape& s) {
    std::array<std::string, kMaxBrickSide> rows;
    for (int j = 0; j < s.width; ++j) {
        for (int i = s.height - 1; i >= 0; --i)
            rows[j] += s.Row(i)[j];
    }
    return MakeShape(rows[0], rows[1], rows[2], rows[3]);
}

TEST(Bricks, EveryOrientationIsTheClockwiseTurnOfTheOneBefore) {
    for (int kind = 1; kind <= kKinds; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const auto& orientations = kOrientationTable[kind];
        EXPECT_EQ(orientations[0], kCatalogue[kind]) << "the first is the spawn orientation";
        for (int turns = 1; turns <= kOrientations; ++turns) {
            EXPECT_EQ(orientations[turns % kOrientations], TurnClockwise(orientations[turns - 1]))
                << "turns " << turns;
        }
    }
}

TEST(Bricks, CatalogueShapes) {
    // kind, height, width, filled cells, colour digits used
    struct Row {
        int kind, height, width, cells;
        std::string colours;
    };
    const std::vector<Row> rows = {
        {1, 3, 2, 4, "1"},  {2, 3, 2, 4, "1"},  {3, 2, 2, 4, "2"},   {4, 4, 1, 4, "3"},
        {5, 2, 3, 4, "4"},  {6, 2, 3, 4, "4"},  {7, 2, 3, 4, "5"},   {8, 1, 1, 1, "6"},
        {9, 2, 2, 3, "9"},  {10, 1, 2, 2, "1"}, {11, 1, 3, 3, "6"},  {12, 3, 3, 5, "7"},
        {13, 3, 3, 5, "7"}, {14, 2, 3, 5, "8"}, {15, 3, 3, 5, "9"},  {16, 3, 3, 5, "9"},
        {17, 4, 2, 5, "8"}, {18, 4, 2, 5, "8"}, {19, 3, 3, 5, "34"}, {20, 3, 3, 7, "15"},
    };
    for (const Row& row : rows) {
        const Shape& s = kCatalogue[row.kind];
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        EXPECT_EQ(s.height, row.height);
        EXPECT_EQ(s.width, row.width);
        EXPECT_EQ(s.cellCount, row.cells);
        std::set<char> colours;
        for (int i = 0; i < s.height; ++i) {
            for (char c : s.Row(i)) {
                if (c != '0')
                    colours.insert(c);
            }
        }
        EXPECT_EQ(std::string(colours.begin(), colours.end()), row.colours);
    }
    EXPECT_EQ(kCatalogue[7].Row(0), "050");
    EXPECT_EQ(kCatalogue[7].Row(1), "555");
    EXPECT_EQ(kCatalogue[19].Row(1), "343");
}

TEST(Bricks, KindsDrawnPerLevel) {
    // At each level the whole range of r draws exactly kinds 1..n, each over an equal share.
    const std::map<int, int> kindsByLevel = {{1, 11}, {2, 13}, {3, 13}, {4, 16}, {5, 16},
                                             {6, 16}, {7, 18}, {8, 18}, {9, 19}, {10, 20}};
    constexpr int kSteps = 1 << 16;
    for (const auto& [level, n] : kindsByLevel) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::map<int, int> seen;
        for (int step = 0; step < kSteps; ++step)
            ++seen[KindDrawn(level, static_cast<float>(step) / kSteps)];
        // The largest r below 1 still draws a kind of the level.
        EXPECT_EQ(KindDrawn(level, 0.99999994f), n);
        ASSERT_EQ(static_cast<int>(seen.size()), n);
        EXPECT_EQ(seen.begin()->first, 1);
        EXPECT_EQ(seen.rbegin()->first, n);
        for (const auto& [kind, count] : seen)
            EXPECT_NEAR(count, kSteps / n, 2) << "kind " << kind;
    }
}

TEST(Bricks, BrickMovesAndTurnsAboutItsTopLeftCorner) {
    const Brick t{7, 0, 5, 3};
    EXPECT_EQ(t.Moved(-1, 1), (Brick{7, 0, 4, 4}));
    Brick turned = t;
    for (int turns = 1; turns <= kOrientations; ++turns) {
        turned = turned.Turned();
        EXPECT_EQ(turned.column, 5);
        EXPECT_EQ(turned.row, 3);
        EXPECT_EQ(turned.shape(), kOrientationTable[7][turns % kOrientations]);
    }
    EXPECT_EQ(turned, t);
}

}  // namespace
}  // namespace engine
