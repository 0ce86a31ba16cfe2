// The brick catalogue, its orientations and which kinds each level draws.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/bricks.h"
#include "fake_ports.h"

namespace engine {
namespace {

// The quarter turn clockwise: cell (i, j) of an orientation h rows high moves to (j, h - i + 1).
Shape TurnClockwise(const Shape& s) {
    Shape t;
    t.height = s.width;
    t.width = s.height;
    for (int i = 1; i <= s.height; ++i) {
        for (int j = 1; j <= s.width; ++j)
            t.rows[j - 1][s.height - i] = s.rows[i - 1][j - 1];
    }
    return t;
}

int FilledCells(const Shape& s) {
    int n = 0;
    for (int i = 1; i <= s.height; ++i) {
        for (char c : s.Row(i))
            n += c != '0';
    }
    return n;
}

TEST(Bricks, EveryOrientationIsTheClockwiseTurnOfTheOneBefore) {
    for (int kind = 1; kind <= kKinds; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const auto& states = kOrientations[kind];
        if (kind == 3 || kind == 8 || kind == 19) {
            for (const Shape& s : states)
                EXPECT_EQ(s.height, 0);
            // They have no entries because a turn would not change them.
            EXPECT_EQ(TurnClockwise(kCatalogue[kind]), kCatalogue[kind]);
            continue;
        }
        EXPECT_EQ(states[0], kCatalogue[kind]) << "state 1 is the spawn orientation";
        for (int s = 1; s <= kRotationStates; ++s) {
            EXPECT_EQ(states[s % kRotationStates], TurnClockwise(states[s - 1])) << "state " << s;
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
        EXPECT_EQ(FilledCells(s), row.cells);
        std::set<char> colours;
        for (int i = 1; i <= s.height; ++i) {
            for (char c : s.Row(i)) {
                if (c != '0')
                    colours.insert(c);
            }
        }
        EXPECT_EQ(std::string(colours.begin(), colours.end()), row.colours);
    }
    EXPECT_EQ(kCatalogue[7].Row(1), "050");
    EXPECT_EQ(kCatalogue[7].Row(2), "555");
    EXPECT_EQ(kCatalogue[19].Row(2), "343");
}

TEST(Bricks, KindsDrawnPerLevel) {
    // At each level the whole range of r draws exactly kinds 1..n, each over an equal share.
    const std::map<int, int> kindsByLevel = {{1, 11}, {2, 13}, {3, 13}, {4, 16}, {5, 16},
                                             {6, 16}, {7, 18}, {8, 18}, {9, 19}, {10, 20}};
    constexpr int kSteps = 1 << 16;
    for (const auto& [level, n] : kindsByLevel) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing::GameFixture f;
        f.game.Level.caption = std::to_string(level);
        std::map<int, int> seen;
        for (int step = 0; step < kSteps; ++step) {
            f.ports.randoms.push_back(static_cast<float>(step) / kSteps);
            f.game.NewBrick();
            ++seen[f.game.BrickKind];
        }
        // The largest r below 1 still draws a kind of the level.
        f.ports.randoms.push_back(0.99999994f);
        f.game.NewBrick();
        EXPECT_EQ(f.game.BrickKind, n);
        ASSERT_EQ(static_cast<int>(seen.size()), n);
        EXPECT_EQ(seen.begin()->first, 1);
        EXPECT_EQ(seen.rbegin()->first, n);
        for (const auto& [kind, count] : seen)
            EXPECT_NEAR(count, kSteps / n, 2) << "kind " << kind;
    }
}

TEST(Bricks, NewBrickLoadsSpawnOrientationAndPaintsIt) {
    testing::GameFixture f;
    f.game.Level.caption = "10";
    f.PlaceBrick(17, 7, 0);  // a tall brick first, turned and fast-dropped
    f.game.RotationState = 3;
    f.game.FastDrop = 1;
    f.ports.randoms.push_back(testing::RandomForKind(8, 20));
    f.game.NewBrick();
    EXPECT_EQ(f.game.BrickKind, 8);
    EXPECT_EQ(f.game.RotationState, 1);
    EXPECT_EQ(f.game.FastDrop, 0);
    EXPECT_EQ(f.game.BrickHeight, 1);
    EXPECT_EQ(f.game.BrickWidth, 1);
    EXPECT_EQ(f.game.BrickRow(1), "6");
    // The rows beyond the new height keep the old brick's strings, unread.
    EXPECT_EQ(std::string(f.game.BrickRows[4].data(), 2), "08");
    ASSERT_EQ(f.ports.paints.size(), 2u);  // one cell: fill and outline
    EXPECT_EQ(f.ports.paints[0].rect, (TwipRect{905, 5, 1045, 145}));
    EXPECT_EQ(f.ports.paints[0].colour, kPalette[6]);
}

TEST(Bricks, LevelOutsideTheTableKeepsTheKind) {
    testing::GameFixture f;
    f.PlaceBrick(9, 7, 0);
    f.game.Level.caption = "11";
    f.game.NewBrick();
    EXPECT_EQ(f.game.BrickKind, 9);
    EXPECT_EQ(f.game.BrickRow(1), "99");
}

}  // namespace
}  // namespace engine
