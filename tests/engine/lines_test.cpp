// Clearing full rows on golden boards, the repaint, and the end of a level.
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace engine {
namespace {

using testing::GameFixture;

struct LinesCase {
    std::string name;
    std::vector<std::string> before;  // rows ending at row 20
    std::vector<std::string> after;
    std::string linesLeftBefore, linesLeftAfter;
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, GoldenBoard) {
    const LinesCase& c = GetParam();
    GameFixture f;
    f.StartLevelWith(2, 8);
    f.SetBoard(c.before);
    f.game.LinesLeft.caption = c.linesLeftBefore;
    f.ports.Forget();
    f.game.CheckLines();
    EXPECT_EQ(f.Board(kFloorRow + 1 - static_cast<int>(c.after.size())), c.after);
    EXPECT_EQ(f.game.LinesLeft.caption, c.linesLeftAfter);
    const bool removed = c.before != c.after;
    if (!removed) {
        EXPECT_TRUE(f.ports.cues.empty());
        EXPECT_TRUE(f.ports.paints.empty());
    } else {
        ASSERT_FALSE(f.ports.cues.empty());
        EXPECT_EQ(f.ports.cues.front(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, Lines,
    ::testing::Values(
        LinesCase{"NoFullRow",
                  {"1111111111110", "2222220222222", "0000000000000"},
                  {"1111111111110", "2222220222222", "0000000000000"},
                  "15",
                  "15"},
        LinesCase{"BottomRow",
                  {"0000000000000", "0000030000000", "1111111111111"},
                  {"0000000000000", "0000000000000", "0000030000000"},
                  "15",
                  "14"},
        LinesCase{"TwoRowsApart",
                  {"0090000000000", "4444444444444", "0000050000000", "1111111111111"},
                  {"0000000000000", "0000000000000", "0090000000000", "0000050000000"},
                  "15",
                  "13"},
        LinesCase{"ThreeAdjacent",
                  {"0000000100000", "1111111111111", "2222222222222", "3333333333333"},
                  {"0000000000000", "0000000000000", "0000000000000", "0000000100000"},
                  "15",
                  "12"}),
    [](const auto& info) { return info.param.name; });

TEST(LinesRepaint, WholeBoardFromGridAfterARemoval) {
    GameFixture f;
    f.StartLevelWith(1, 8);
    f.SetBoard({"0000000000007", "1111111111111"});
    f.ports.Forget();
    f.game.CheckLines();
    // Rows 1..21 x 13 columns: empty cells one fill, occupied ones a fill and an outline.
    ASSERT_EQ(f.ports.paints.size(), 21u * 13u + 1u);
    EXPECT_EQ(f.ports.paints.front().rect, (TwipRect{-25, 160, 115, 300}));  // row 1, column 1
    const auto& seven = f.ports.paints[(20 - 1) * 13 + 12];
    EXPECT_EQ(seven.rect, (TwipRect{1835, 3105, 1975, 3245}));  // row 20, column 13
    EXPECT_EQ(seven.colour, kPalette[7]);
    EXPECT_EQ(f.ports.paints[(20 - 1) * 13 + 13].kind, testing::PaintOp::kOutline);
    EXPECT_EQ(f.ports.paints.back().rect, (TwipRect{1835, 3260, 1975, 3400}));  // row 21
    EXPECT_EQ(f.game.DrawX, 1985);
    EXPECT_EQ(f.game.DrawY, 22 * 155);
}

TEST(LevelEnd, MoreRowsThanNeededEndsAtZero) {
    GameFixture f;
    f.StartLevelWith(3, 8);
    f.SetBoard({"1111111111111", "2222222222222", "3333333333333"});
    f.game.LinesLeft.caption = "1";
    f.ports.Forget();
    f.game.CheckLines();
    EXPECT_EQ(f.game.LinesLeft.caption, "0");
    EXPECT_EQ(f.game.Command1.caption, "Start Level 4");
    EXPECT_EQ(f.game.Command5.caption, "Pause");
    EXPECT_FALSE(f.game.Command5.enabled);
    EXPECT_TRUE(f.game.Command1.enabled);
    EXPECT_EQ(f.game.GameRunning, 0);
    EXPECT_EQ(f.game.Timer1Interval, 0);
    EXPECT_TRUE(f.game.LevelCompleteLabel.shown);
    EXPECT_EQ(f.ports.cues, (std::vector<int>{7, 9}));
    EXPECT_TRUE(f.ports.sleeps.empty());
}

TEST(LevelEnd, LandingThatCompletesTheLevelPlacesNoNextBrick) {
    GameFixture f;
    f.StartLevelWith(1, 8);  // the single cell, at column 7
    f.SetBoard({"1111110111111"});
    f.game.LinesLeft.caption = "1";
    f.game.BrickY = 20;
    f.game.BrickPixelY = 3100;
    f.ports.Forget();
    f.game.Timer1Tick();
    EXPECT_EQ(f.ports.cues, (std::vector<int>{4, 7, 9}));
    EXPECT_EQ(f.game.Landed, 1);
    EXPECT_EQ(f.game.GameRunning, 0);
    EXPECT_EQ(f.game.BrickY, 20);  // no next brick placed
}

TEST(LevelEnd, LevelNineOffersTenWithoutFinishing) {
    GameFixture f;
    f.StartLevelWith(9, 8);
    f.SetBoard({"1111111111111"});
    f.game.LinesLeft.caption = "1";
    f.ports.Forget();
    f.game.CheckLines();
    EXPECT_EQ(f.game.Command1.caption, "Start Level 10");
    EXPECT_TRUE(f.ports.sleeps.empty());
    EXPECT_FALSE(f.game.Picture6.shown);
}

TEST(LevelEnd, LevelTenFinishesTheGame) {
    GameFixture f;
    f.StartLevelWith(10, 8);
    f.SetBoard({"1111111111111"});
    f.game.LinesLeft.caption = "1";
    f.ports.Forget();
    std::string captionDuringWait;
    std::vector<int> cuesBeforeWait;
    f.ports.onSleep = [&] {
        captionDuringWait = f.game.Command1.caption;
        cuesBeforeWait = f.ports.cues;
    };
    f.game.CheckLines();
    EXPECT_EQ(f.ports.sleeps, std::vector<int>{1000});
    EXPECT_EQ(captionDuringWait, "Start Level 11");
    EXPECT_EQ(cuesBeforeWait, (std::vector<int>{7, 9}));
    EXPECT_EQ(f.ports.cues, (std::vector<int>{7, 9, 11}));
    EXPECT_EQ(f.game.Command1.caption, "Start Level 1");
    EXPECT_TRUE(f.game.Picture6.shown);
    EXPECT_EQ(f.game.FinishShade, 401);
    // 401 stripes on the finished-game panel, from the bottom upwards, lighter each time.
    std::vector<testing::PaintOp> stripes;
    for (const auto& op : f.ports.paints) {
        if (op.surface == Surface::Picture6)
            stripes.push_back(op);
    }
    ASSERT_EQ(stripes.size(), 401u);
    EXPECT_EQ(stripes.front().rect, (TwipRect{0, 4000, 3750, 4005}));
    EXPECT_EQ(stripes.front().colour, (Rgb{0, 55, 0}));
    EXPECT_EQ(stripes[255].rect, (TwipRect{0, 1450, 3750, 1455}));
    EXPECT_EQ(stripes[255].colour, (Rgb{255, 55, 255}));
    EXPECT_EQ(stripes.back().rect, (TwipRect{0, 0, 3750, 5}));
    EXPECT_EQ(stripes.back().colour, (Rgb{255, 55, 255}));

    // "Start Level 1" starts level 1 although Level read "10"; "OK" closes the panel.
    f.game.Click(Button::Command10);
    EXPECT_FALSE(f.game.Picture6.shown);
    EXPECT_FALSE(f.game.Command5.enabled);
    f.game.Click(Button::Command1);
    EXPECT_EQ(f.game.Level.caption, "1");
    EXPECT_EQ(f.game.LinesLeft.caption, "15");
    EXPECT_FALSE(f.game.LevelCompleteLabel.shown);
}

}  // namespace
}  // namespace engine
