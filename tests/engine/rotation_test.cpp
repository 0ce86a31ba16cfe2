// Turning the falling brick: fit at the top-left corner, refused turns, and the key sequence.
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace engine {
namespace {

struct RotationCase {
    std::string name;
    int kind, state, x, y;
    std::vector<std::pair<int, int>> occupied;
    bool blocked;
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, FitAtCorner) {
    const RotationCase& c = GetParam();
    testing::GameFixture f;
    f.SetBoard({});
    for (auto [r, col] : c.occupied)
        f.game.Grid[r][col] = '2';
    f.PlaceBrick(c.kind, c.x, c.y);
    f.game.LoadShape(kOrientations[c.kind][c.state - 1]);
    f.game.RotationState = static_cast<Int16>(c.state);
    f.game.RotateBrick();
    EXPECT_EQ(f.game.RotationBlocked, c.blocked ? 1 : 0);
    EXPECT_EQ(f.game.RotationState, c.state % 4 + 1);
    EXPECT_EQ(f.game.BrickX, c.x);
    EXPECT_EQ(f.game.BrickY, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Board, Rotation,
    ::testing::Values(
        RotationCase{"FlatBarAtRow18CannotStandUp", 4, 2, 5, 18, {}, true},
        RotationCase{"FlatBarAtRow17StandsUp", 4, 2, 5, 17, {}, false},
        RotationCase{"UprightBarAtColumn11CannotLieDown", 4, 1, 11, 5, {}, true},
        RotationCase{"UprightBarAtColumn10LiesDown", 4, 1, 10, 5, {}, false},
        RotationCase{"LeftWallNeverRefuses", 1, 1, 1, 5, {}, false},
        // kind 7 state 2 is "50", "55", "50": its empty place (row 1, col 2) may lie on a cell
        RotationCase{"OccupiedUnderEmptyPlaceDoesNotBlock", 7, 1, 5, 5, {{5, 6}}, false},
        RotationCase{"OccupiedUnderFilledCellBlocks", 7, 1, 5, 5, {{6, 6}}, true}),
    [](const auto& info) { return info.param.name; });

TEST(RotationCycle, FourTurnsReturnToSpawnAndTwoFlipTwoStateKinds) {
    for (int kind = 1; kind <= kKinds; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        testing::GameFixture f;
        f.SetBoard({});
        f.PlaceBrick(kind, 5, 5);
        const Shape spawn = kCatalogue[kind];
        for (int turn = 1; turn <= 4; ++turn) {
            f.game.RotateBrick();
            ASSERT_EQ(f.game.RotationBlocked, 0);
            const Shape expected =
                (kind == 3 || kind == 8 || kind == 19) ? spawn : kOrientations[kind][turn % 4];
            EXPECT_EQ(f.game.BrickHeight, expected.height);
            EXPECT_EQ(f.game.BrickWidth, expected.width);
            for (int i = 1; i <= expected.height; ++i)
                EXPECT_EQ(f.game.BrickRow(i), expected.Row(i));
        }
        EXPECT_EQ(f.game.RotationState, 1);
    }
}

// The key's sequence: a refused turn leaves the brick as it was, with no cue.
struct RefusedCase {
    int state, x, y;
};

class RefusedTurn : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTurn, LeavesStateAndShape) {
    const RefusedCase c = GetParam();
    testing::GameFixture f;
    f.StartLevelWith(1, 4);  // the bar of four, in play
    f.PlaceBrick(4, c.x, c.y);
    const Shape before = kOrientations[4][c.state - 1];
    f.game.LoadShape(before);
    f.game.RotationState = static_cast<Int16>(c.state);
    f.ports.Forget();
    f.game.KeyDown(kKeyInsert, 0);
    EXPECT_EQ(f.game.RotationState, c.state);
    EXPECT_EQ(f.game.BrickHeight, before.height);
    EXPECT_EQ(f.game.BrickWidth, before.width);
    EXPECT_EQ(f.game.RotationBlocked, 0);
    EXPECT_TRUE(f.ports.cues.empty());
    // Erased and painted again in place: four cells out, four cells in (fill + outline).
    EXPECT_EQ(f.ports.paints.size(), 4u + 8u);
}

INSTANTIATE_TEST_SUITE_P(States, RefusedTurn,
                         ::testing::Values(RefusedCase{1, 11, 3},    // upright at column 11
                                           RefusedCase{3, 12, 3},    // the same, state 3
                                           RefusedCase{4, 5, 18}));  // flat at row 18, wraps to 1

TEST(RotationKey, UnchangingKindsStillPlayTheCueAndRepaint) {
    for (int kind : {3, 8, 19}) {
        testing::GameFixture f;
        f.game.Level.caption = "9";
        f.StartLevelWith(9, kind);
        f.ports.Forget();
        f.game.KeyDown(kKeyInsert, 0);
        EXPECT_EQ(f.ports.cues, std::vector<int>{3}) << "kind " << kind;
        EXPECT_EQ(f.game.RotationState, 2);
        EXPECT_FALSE(f.ports.paints.empty());
    }
}

}  // namespace
}  // namespace engine
