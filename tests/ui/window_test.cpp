// SPDX-License-Identifier: MIT
// The window driven as a player drives it: real clicks and keys, ticks delivered by hand, and the
// picture checked pixel by pixel at places computed from the layout. Every test runs at the pixel
// ratio of its process (ctest runs the suite at 1 and at 2).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/game.h"
#include "engine/setup.h"
#include "tests/fake_ports.h"
#include "tests/ui/arranged_window.h"
#include "ui/cells.h"
#include "ui/controltable.h"
#include "ui/length.h"
#include "ui/palette.h"
#include "ui/panel.h"

namespace ui {
namespace {

using engine::Cue;
using Rgb = Rgb24;

// Logical pixels of a length, as the window places its controls at 96 dpi.
int Pixels(Length length) {
    return Scale().ToPixels(length);
}

// At level 1 (11 kinds) r = 0.6 draws kind 7, the T; at game over it paints colour 8.
constexpr float kDrawsKind7 = 0.6f;

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakes.fallback = kDrawsKind7;
        window = std::make_unique<testing::ArrangedWindow>(fakes, fakes);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    double Ratio() const { return window->devicePixelRatioF(); }
    QWidget* Control(const char* name) const {
        QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* Button(const char* name) const {
        return qobject_cast<QPushButton*>(Control(name));
    }
    QTimer* Timer(const char* name) const {
        return window->findChild<QTimer*>(QString::fromLatin1(name));
    }
    const engine::Game& Game() { return window->game(); }

    void Click(const char* name) { QTest::mouseClick(Control(name), Qt::LeftButton); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // One tick of a timer, as its interval elapsing would deliver it.
    void Tick(const char* timer) { QMetaObject::invokeMethod(Timer(timer), "timeout"); }

    QImage Screen() const { return window->grab().toImage(); }

    // The device pixel a point of the layout falls in, at this process's pixel ratio.
    int Device(Length at) const { return Scale().DevicePixel(at, Ratio()); }

    // The device pixel that shows the point (x, y) of a container's inner area.
    QPoint DevicePoint(const char* container, Length x, Length y) const {
        QPoint origin(0, 0);
        if (std::string(container) != "mainWindow") {
            auto* panel = qobject_cast<Panel*>(Control(container));
            origin = panel->mapTo(window.get(), QPoint(panel->borderWidth(), panel->borderWidth()));
        }
        const double r = Ratio();
        return QPoint(static_cast<int>(origin.x() * r) + Device(x),
                      static_cast<int>(origin.y() * r) + Device(y));
    }
    QColor On(const QImage& screen, const char* container, Length x, Length y) const {
        return screen.pixelColor(DevicePoint(container, x, y));
    }
    // The playfield's own picture, at a point of its drawing area.
    QColor Cell(Length x, Length y) const {
        const QImage& image = qobject_cast<Panel*>(Control("playfield"))->image();
        return image.pixelColor(Device(x), Device(y));
    }

    void StartLevel1() {
        Click("startLevelButton");
        Tick("fallTimer");  // places the first brick
    }

    engine::testing::FakePorts fakes;  // the speakers and the dice
    std::unique_ptr<testing::ArrangedWindow> window;
};

::testing::AssertionResult Near(QColor actual, Rgb expected, int tolerance) {
    const int dr = std::abs(actual.red() - expected.r);
    const int dg = std::abs(actual.green() - expected.g);
    const int db = std::abs(actual.blue() - expected.b);
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.red() << ", " << actual.green() << ", " << actual.blue()
           << ") is not within " << tolerance << " of (" << int(expected.r) << ", "
           << int(expected.g) << ", " << int(expected.b) << ")";
}

constexpr Rgb kYellow = kPalette[engine::kLightYellow];
constexpr Rgb kBlack = kPalette[engine::kBlack];
constexpr Rgb kMagenta = kPalette[5];
constexpr Rgb kGrey = kPalette[8];

// ---------------------------------------------------------------- the window and its layout

TEST_F(WindowTest, WindowHasItsTitleIconAndFixedSize) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" BRIKKA"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage().size(), QSize(32, 32));
    EXPECT_EQ(window->size(), QSize(Pixels(kWindowWidth), Pixels(kWindowHeight)));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->objectName(), QStringLiteral("mainWindow"));
    // Shapes and lines are painted by their container; they are no widgets.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("statusBox")), nullptr);
}

// Panels and buttons as the game's layout places them.
TEST_F(WindowTest, PanelsAndButtonsSitWhereTheLayoutPlacesThem) {
    for (const ControlEntry& entry : kControls) {
        if (entry.kind != ControlKind::Panel && entry.kind != ControlKind::Button)
            continue;
        const std::string name(entry.name);
        const std::string parent(entry.parent);
        SCOPED_TRACE(name);
        QWidget* w = Control(name.c_str());
        int border = 0;
        if (parent != "mainWindow") {
            border = qobject_cast<Panel*>(Control(parent.c_str()))->borderWidth();
            EXPECT_EQ(w->parentWidget(), Control(parent.c_str()));
        }
        const Place& p = entry.place;
        EXPECT_EQ(w->geometry(), QRect(Pixels(p.left) + border, Pixels(p.top) + border,
                                       Pixels(p.width), Pixels(p.height)));
    }
    // The playfield's drawing area lies inside its one-pixel border.
    auto* playfield = qobject_cast<Panel*>(Control("playfield"));
    const Place& outer = kControls[IndexOf(kPlayfield)].place;
    EXPECT_EQ(playfield->borderWidth(), 1);
    EXPECT_EQ(playfield->image().size(),
              QSize(Pixels(outer.width) - 2, Pixels(outer.height) - 2) * Ratio());
    EXPECT_EQ(qobject_cast<Panel*>(Control("finishedPanel"))->borderWidth(), 2);
}

TEST_F(WindowTest, LabelsAreTransparentAndNeverTakeTheFocus) {
    const auto labels = window->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 20);
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->autoFillBackground(),
                  label->objectName() == QStringLiteral("aboutShareware"));
    }
    auto* title = qobject_cast<QLabel*>(Control("title"));
    EXPECT_EQ(title->text(), QStringLiteral("BRIKKA"));
    EXPECT_EQ(title->font().pixelSize(), 32);  // 24 pt at 96 dpi
    EXPECT_TRUE(title->font().bold());
}

// A label out of sight at start gets its text fitted when it is shown, before it is painted:
// each text shown lies within its label's box (a one-line text may lose its descent).
TEST_F(WindowTest, EveryLabelShownFitsItsBox) {
    auto expectShownLabelsFit = [this](const char* step) {
        SCOPED_TRACE(step);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible())
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            const QFontMetrics metrics(label->font());
            const QRect box = label->contentsRect();
            const QRect needed = metrics.boundingRect(
                box, static_cast<int>(label->alignment()) | Qt::TextWordWrap, label->text());
            const bool oneLine = needed.height() < 2 * metrics.lineSpacing();
            EXPECT_LE(needed.width(), box.width());
            EXPECT_LE(needed.height() - (oneLine ? metrics.descent() : 0), box.height());
        }
    };
    expectShownLabelsFit("start");
    Click("aboutButton");
    expectShownLabelsFit("about");
    Click("aboutOkButton");
    Click("helpButton");
    expectShownLabelsFit("help");
    Click("helpOkButton");
    StartLevel1();
    Click("pauseButton");
    expectShownLabelsFit("paused");
    Click("pauseButton");
    Click("startLevelButton");
    expectShownLabelsFit("restart question");
}

// Panels and buttons lie in front of the labels of their container.
TEST_F(WindowTest, PanelsCoverTheLabelsAndButtonsBehindThem) {
    Click("aboutButton");
    ASSERT_TRUE(Control("aboutPanel")->isVisible());
    const QPoint levelLabel = Control("level")->geometry().center();
    const QWidget* top = window->childAt(levelLabel);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(Control("aboutPanel") == top || Control("aboutPanel")->isAncestorOf(top));
    // The white card lies over the gradient, the name-and-address lines over the card.
    const QImage screen = Screen();
    EXPECT_TRUE(Near(On(screen, "aboutPanel", 300, 1620), Rgb{255, 255, 255}, 0));
    EXPECT_TRUE(Near(On(screen, "aboutPanel", 300, 1400), Rgb{130, 0, 255}, 2));
}

// ---------------------------------------------------------------- gradients

struct Sample {
    const char* surface;
    Length x, y;  // in the surface's inner area
    Rgb colour;
    int tolerance;
};

const Sample kStartSamples[] = {
    {"mainWindow", 40, 2000, {0, 0, 255}, 0},    // background, left part at full blue
    {"mainWindow", 2420, 4300, {0, 0, 255}, 2},  // ... up to x = 2450
    {"mainWindow", 3000, 4300, {0, 0, 200}, 2},  // then one shade less per 10 units
    {"mainWindow", 3965, 4300, {0, 0, 103}, 2},
    {"mainWindow", 110, 2000, {0, 0, 250}, 3},  // outer edge of the band around the playfield
    {"mainWindow", 1200, 710, {0, 0, 250}, 3},
    {"mainWindow", 235, 2000, {0, 0, 125}, 14},      // against the playfield's border
    {"titleBanner", 5, 240, {0, 0, 100}, 1},         // banner, left edge
    {"titleBanner", 3700, 20, {185, 0, 100}, 2},     // banner, right edge
    {"playfield", 1000, 1500, {255, 255, 0}, 0},     // the empty playfield
    {"mainWindow", 3800, 2200, {192, 192, 255}, 0},  // the status box
};

TEST_F(WindowTest, StartWindowShowsItsGradients) {
    const QImage screen = Screen();
    for (const Sample& s : kStartSamples) {
        SCOPED_TRACE(std::string(s.surface) + " " + std::to_string(s.x.units) + "," +
                     std::to_string(s.y.units));
        EXPECT_TRUE(Near(On(screen, s.surface, s.x, s.y), s.colour, s.tolerance));
    }
    // The status box has a one-pixel outline in the window-text colour.
    EXPECT_TRUE(Near(screen.pixelColor(DevicePoint("mainWindow", 2521, 2200)), kBlack, 0));
}

struct PanelSamples {
    const char* open;  // what to click, or "restart" for the restart question
    std::vector<Sample> samples;
};

class PanelGradientTest : public WindowTest, public ::testing::WithParamInterface<PanelSamples> {};

TEST_P(PanelGradientTest, PanelShowsItsGradient) {
    const PanelSamples& p = GetParam();
    if (std::string(p.open) == "restart") {
        StartLevel1();
        Click("startLevelButton");
    } else {
        Click(p.open);
    }
    const QImage screen = Screen();
    for (const Sample& s : p.samples) {
        SCOPED_TRACE(std::string(s.surface) + " " + std::to_string(s.x.units) + "," +
                     std::to_string(s.y.units));
        ASSERT_TRUE(Control(s.surface)->isVisible());
        EXPECT_TRUE(Near(On(screen, s.surface, s.x, s.y), s.colour, s.tolerance));
    }
}

// The samples keep clear of each panel's 5-pixel frame and of its texts.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelGradientTest,
    ::testing::Values(PanelSamples{"aboutButton",
                                   {{"aboutPanel", 200, 80, {196, 0, 255}, 2},
                                    {"aboutPanel", 100, 1400, {130, 0, 255}, 2},  // blue still full
                                    {"aboutPanel", 100, 2000, {100, 0, 200}, 2},
                                    {"aboutPanel", 1000, 3260, {37, 0, 74}, 2}}},
                      PanelSamples{"restart",
                                   {{"restartQuestion", 100, 100, {0, 0, 236}, 2},
                                    {"restartQuestion", 100, 700, {0, 0, 150}, 2},
                                    {"restartQuestion", 100, 1220, {0, 0, 76}, 2}}},
                      PanelSamples{"helpButton",
                                   {{"helpPanel", 1000, 80, {210, 105, 157}, 2},
                                    {"helpPanel", 90, 2000, {124, 62, 93}, 2},
                                    {"helpPanel", 1000, 3860, {42, 21, 31}, 2}}}));

// The About gradient stops 25 units short of the panel's right inner edge, where the panel's own
// colour stays in its picture; on screen the panel's 5-pixel frame is drawn over that strip.
TEST_F(WindowTest, AboutGradientLeavesAStripOfBackgroundAtTheRight) {
    const QImage& image = qobject_cast<Panel*>(Control("aboutPanel"))->image();
    const int strip = image.width() - (Scale().DeviceSpan(0, 2600, Ratio()).second + 1);
    EXPECT_GE(strip, Device(25));
    for (int y : {3, 1000, 3300}) {
        const int row = Device(y);
        EXPECT_EQ(image.pixelColor(image.width() - 1, row), QColor(192, 0, 192)) << y;
        EXPECT_EQ(image.pixelColor(image.width() - strip, row), QColor(192, 0, 192)) << y;
        EXPECT_NE(image.pixelColor(image.width() - strip - 1, row), QColor(192, 0, 192)) << y;
    }
}

// A panel's look is drawn over its background, and its scene over the look, at every paint (not
// before the panel is first needed), from whatever the scene reads then.
TEST(PanelTest, SceneIsDrawnOverTheLookFromTheStateOfTheMoment) {
    const QColor background(0, 0, 255), look(255, 0, 0), scene(0, 255, 0);
    Panel panel(Frame::None, 0, background, QSize(20, 10), Scale(), 1.0, nullptr);
    int looks = 0;
    panel.PaintLook([&](Canvas& canvas) {
        ++looks;
        canvas.Fill({0, 0, 150, 150}, look);
    });
    EXPECT_EQ(looks, 0) << "the look waits until the panel is first needed";
    Length sceneRight = 15;
    panel.SetScene([&](Canvas& canvas) { canvas.Fill({0, 0, sceneRight, 15}, scene); });
    EXPECT_EQ(panel.image().pixelColor(0, 0), scene);
    EXPECT_EQ(panel.image().pixelColor(5, 0), look);
    EXPECT_EQ(panel.image().pixelColor(19, 9), background);
    sceneRight = 90;
    EXPECT_EQ(panel.image().pixelColor(5, 0), scene);
    sceneRight = 15;
    EXPECT_EQ(panel.image().pixelColor(5, 0), look) << "the scene leaves nothing behind";
}

// ---------------------------------------------------------------- the playfield

// The device pixels of a row of the playfield's picture, from x1 to x2, as runs of one colour:
// Y light yellow, K black, M magenta, G grey, ? anything else.
std::string Runs(const QImage& image, double ratio, Length x1, Length x2, Length y) {
    std::string runs;
    const Scale scale;
    const int row = scale.DevicePixel(y, ratio);
    for (int x = scale.DevicePixel(x1, ratio); x <= scale.DevicePixel(x2, ratio); ++x) {
        const QColor c = image.pixelColor(x, row);
        char k = '?';
        if (c == ColourOf(engine::kLightYellow))
            k = 'Y';
        if (c == ColourOf(engine::kBlack))
            k = 'K';
        if (c == ColourOf(5))
            k = 'M';
        if (c == ColourOf(8))
            k = 'G';
        if (runs.empty() || runs.back() != k)
            runs += k;
    }
    return runs;
}

TEST_F(WindowTest, ABrickComingInShowsItsSquaresWithBordersAndGutters) {
    StartLevel1();
    ASSERT_EQ(Game().fallingBrick()->kind, 7);
    const QImage& image = qobject_cast<Panel*>(Control("playfield"))->image();
    // Top row "050": only the middle square, (1060, 5)-(1200, 145).
    EXPECT_TRUE(Near(Cell(1130, 75), kMagenta, 0));
    EXPECT_TRUE(Near(Cell(975, 75), kYellow, 0));
    EXPECT_TRUE(Near(Cell(1285, 75), kYellow, 0));
    EXPECT_EQ(Runs(image, Ratio(), 1050, 1210, 75), "YKMKY");
    // Lower row "555": three bordered squares with light-yellow gutters between them.
    EXPECT_EQ(Runs(image, Ratio(), 895, 1365, 230), "YKMKYKMKYKMKY");
    // A square is 140 units across and its gutter 15, as near as whole pixels come.
    const int square = Device(140);
    int width = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, Device(230)) != ColourOf(engine::kLightYellow)) {
            ++width;
        }
    }
    EXPECT_NEAR(width, 3 * square, 3 * Ratio() + 1);
    // Vertically the same: rows 0 and 1 are split by a gutter at y = 145..160.
    EXPECT_TRUE(Near(Cell(1130, 152), kYellow, 0));
}

TEST_F(WindowTest, MovedBrickLeavesPlainLightYellowSquares) {
    StartLevel1();
    Key(Qt::Key_Left);
    ASSERT_EQ(Game().fallingBrick()->column, 6);
    const QImage& image = qobject_cast<Panel*>(Control("playfield"))->image();
    // The old top square (1060, 5)-(1200, 145) and the old right square are erased without border.
    EXPECT_EQ(Runs(image, Ratio(), 1050, 1210, 75), "Y");
    EXPECT_EQ(Runs(image, Ratio(), 1205, 1365, 230), "Y");
    EXPECT_TRUE(Near(Cell(975, 75), kMagenta, 0));  // the new top square
}

// After a move the screen is asked to paint again the squares that the brick left and entered,
// not the whole playfield.
TEST_F(WindowTest, AMoveRepaintsTheSquaresItChangedOnly) {
    StartLevel1();
    QCoreApplication::processEvents();
    auto* playfield = qobject_cast<Panel*>(Control("playfield"));
    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    playfield->installEventFilter(&recorder);
    Key(Qt::Key_Left);  // "050" over "555" from column 7 to column 6
    QCoreApplication::processEvents();
    playfield->removeEventFilter(&recorder);
    auto middle = [playfield](engine::Row row, engine::Column column) {
        const Corners square = SquareOf(row, column);
        const int border = playfield->borderWidth();
        return QPoint(Pixels((square.x1 + square.x2).units / 2) + border,
                      Pixels((square.y1 + square.y2).units / 2) + border);
    };
    for (const auto& [row, column] : {std::pair{0, 7}, {0, 8}, {1, 6}, {1, 9}})
        EXPECT_TRUE(recorder.painted.contains(middle(row, column))) << row << "," << column;
    for (const auto& [row, column] : {std::pair{20, 1}, {10, 13}, {5, 7}})
        EXPECT_FALSE(recorder.painted.contains(middle(row, column))) << row << "," << column;
}

TEST_F(WindowTest, PlayfieldPictureSurvivesAPanelOverIt) {
    StartLevel1();
    QWidget* playfield = Control("playfield");
    const QImage before = playfield->grab().toImage();
    Click("helpButton");
    Click("helpOkButton");
    window->hide();
    window->show();
    EXPECT_EQ(playfield->grab().toImage(), before);
}

TEST_F(WindowTest, GameOverFillsTheBoardAndBlinks) {
    StartLevel1();
    // Landed cells right under the T's lower row: it cannot leave row 0.
    std::vector<std::string> rows(engine::kRows - 2, "0000000000000");
    rows.front() = "0000003330000";
    window->Arrange([&](engine::Setup& setup) { setup.LandedCells(rows); });
    Tick("fallTimer");
    ASSERT_TRUE(Control("gameOverNotice")->isVisible());
    EXPECT_EQ(Button("startLevelButton")->text(), QStringLiteral("Restart Level 1"));
    EXPECT_FALSE(Button("pauseButton")->isEnabled());
    EXPECT_FALSE(Timer("fallTimer")->isActive());
    // r = 0.6 paints colour 8 everywhere: every cell grey with a black border. The fill starts
    // at x = -25, five units right of the board's cells.
    const QImage& image = qobject_cast<Panel*>(Control("playfield"))->image();
    for (int row : {0, 3, 15, 20}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Runs(image, Ratio(), 905, 1372, 155 * row + 75), "YKGKYKGKYKGKY");
        EXPECT_TRUE(Near(Cell(-30 + 75, 155 * row + 75), kGrey, 0));   // column 1
        EXPECT_TRUE(Near(Cell(1830 + 75, 155 * row + 75), kGrey, 0));  // column 13
    }
    // The blink: the blink timer runs at 250 ms and each tick shows the label in the game's colour.
    ASSERT_TRUE(Timer("blinkTimer")->isActive());
    EXPECT_EQ(Timer("blinkTimer")->interval(), 250);
    for (int i = 0; i < 3; ++i) {
        Tick("blinkTimer");
        const Rgb expected = kPalette.at(Game().gameOverColour());
        EXPECT_TRUE(
            Near(Control("gameOverNotice")->palette().color(QPalette::WindowText), expected, 0));
    }
}

TEST_F(WindowTest, FinishingLevel10ShowsThePaintedPanel) {
    // The last row of level 10 complete but for column 1, where a single cell is about to land.
    window->Arrange([](engine::Setup& setup) {
        setup.StartLevel(10, 8)
            .LinesLeft(1)
            .LandedCells({"0222222222222"})
            .FallingBrick(8, 1, engine::kFloorRow);
    });
    fakes.Forget();
    Tick("fallTimer");  // lands, clears the row, waits a second, paints and shows the panel

    ASSERT_TRUE(Control("finishedPanel")->isVisible());
    EXPECT_EQ(fakes.cues, (std::vector<Cue>{Cue::Landing, Cue::RowsCleared, Cue::LevelComplete,
                                            Cue::Finished}));
    EXPECT_EQ(Button("startLevelButton")->text(), QStringLiteral("Start Level 1"));
    for (const char* name : {"startLevelButton", "aboutButton", "exitButton", "helpButton"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Button("pauseButton")->isEnabled());
    const QImage screen = Screen();
    EXPECT_TRUE(Near(On(screen, "finishedPanel", 1000, 4000), {0, 55, 0}, 2));  // bottom stripe
    EXPECT_TRUE(
        Near(On(screen, "finishedPanel", 30, 3000), {100, 55, 100}, 2));  // y = 3000: shade 100
    EXPECT_TRUE(
        Near(On(screen, "finishedPanel", 30, 100), {255, 55, 255}, 0));  // capped at the top
    const QColor face = window->palette().color(QPalette::Button);
    EXPECT_EQ(On(screen, "finishedPanel", 1000, 4025), face);  // the band below the last stripe
    // Its sunken frame: every device pixel of it in one of the frame's shades, at any ratio.
    auto* panel = qobject_cast<Panel*>(Control("finishedPanel"));
    const QPalette& shades = panel->palette();
    const std::vector<QRgb> frame = {
        shades.color(QPalette::Dark).rgb(), shades.color(QPalette::Light).rgb(),
        shades.color(QPalette::Shadow).rgb(), shades.color(QPalette::Midlight).rgb()};
    const QRect outer(panel->mapTo(window.get(), QPoint(0, 0)) * Ratio(), panel->size() * Ratio());
    const QRect inner =
        outer.adjusted(panel->borderWidth() * Ratio(), panel->borderWidth() * Ratio(),
                       -panel->borderWidth() * Ratio(), -panel->borderWidth() * Ratio());
    int strays = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!inner.contains(x, y) &&
                std::find(frame.begin(), frame.end(), screen.pixel(x, y)) == frame.end())
                ++strays;
        }
    }
    EXPECT_EQ(strays, 0) << "pixels of the frame in none of its shades";

    Click("finishedOkButton");
    EXPECT_FALSE(Control("finishedPanel")->isVisible());
    EXPECT_FALSE(Button("pauseButton")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));
}

// ---------------------------------------------------------------- clicks

TEST_F(WindowTest, StartPauseAndContinue) {
    EXPECT_FALSE(Button("pauseButton")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));
    Click("startLevelButton");
    EXPECT_EQ(Button("startLevelButton")->text(), QStringLiteral("Restart Level 1"));
    EXPECT_TRUE(Button("pauseButton")->isEnabled());
    ASSERT_TRUE(Timer("fallTimer")->isActive());
    EXPECT_EQ(Timer("fallTimer")->interval(), 170);
    EXPECT_EQ(Timer("fallTimer")->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));

    Click("pauseButton");
    EXPECT_EQ(Button("pauseButton")->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(Control("pausedNotice")->isVisible());
    EXPECT_FALSE(Timer("fallTimer")->isActive());
    // The focus went back to the playfield: Space and Enter press no button.
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_EQ(Button("pauseButton")->text(), QStringLiteral("Continue"));

    Click("pauseButton");
    EXPECT_EQ(Button("pauseButton")->text(), QStringLiteral("Pause"));
    EXPECT_FALSE(Control("pausedNotice")->isVisible());
    EXPECT_TRUE(Timer("fallTimer")->isActive());
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));
}

TEST_F(WindowTest, AboutWhilePausedKeepsThePause) {
    StartLevel1();
    Click("pauseButton");
    Click("aboutButton");
    EXPECT_TRUE(Control("aboutPanel")->isVisible());
    for (const char* name :
         {"startLevelButton", "aboutButton", "exitButton", "pauseButton", "helpButton"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    Click("aboutOkButton");
    EXPECT_FALSE(Control("aboutPanel")->isVisible());
    EXPECT_TRUE(Button("pauseButton")->isEnabled());
    EXPECT_EQ(Button("pauseButton")->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(Control("pausedNotice")->isVisible());
    EXPECT_FALSE(Timer("fallTimer")->isActive());
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));
}

TEST_F(WindowTest, HelpBeforeAnyLevelStartsNothing) {
    Click("helpButton");
    EXPECT_TRUE(Control("helpPanel")->isVisible());
    Click("helpOkButton");
    EXPECT_FALSE(Control("helpPanel")->isVisible());
    EXPECT_FALSE(Button("pauseButton")->isEnabled());
    EXPECT_FALSE(Timer("fallTimer")->isActive());
    for (const char* name : {"startLevelButton", "aboutButton", "exitButton", "helpButton"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
}

TEST_F(WindowTest, RestartQuestionNoResumesAndYesRestarts) {
    StartLevel1();
    Key(Qt::Key_Down);  // fast drop
    Click("startLevelButton");
    EXPECT_TRUE(Control("restartQuestion")->isVisible());
    EXPECT_FALSE(Timer("fallTimer")->isActive());
    EXPECT_FALSE(Button("startLevelButton")->isEnabled());

    Click("restartNoButton");  // NO: play goes on at the fast interval
    EXPECT_FALSE(Control("restartQuestion")->isVisible());
    ASSERT_TRUE(Timer("fallTimer")->isActive());
    EXPECT_EQ(Timer("fallTimer")->interval(), 7);
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));

    Click("pauseButton");  // paused, then YES restarts unpaused
    Click("startLevelButton");
    Click("restartYesButton");
    EXPECT_FALSE(Control("restartQuestion")->isVisible());
    EXPECT_EQ(Button("pauseButton")->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(Button("pauseButton")->isEnabled());
    EXPECT_FALSE(Control("pausedNotice")->isVisible());
    EXPECT_EQ(Timer("fallTimer")->interval(), 170);
    EXPECT_EQ(QApplication::focusWidget(), Control("playfield"));
    // The level starts afresh: the playfield is cleared.
    EXPECT_TRUE(Near(Cell(1130, 75), kYellow, 0));
}

TEST_F(WindowTest, TabWalksTheControlsInTheirOrder) {
    QStringList seen;
    for (int i = 0; i < 6; ++i) {
        Key(Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    // Hidden panels, their buttons and the disabled pause button are skipped.
    EXPECT_EQ(seen, (QStringList{"aboutButton", "exitButton", "startLevelButton", "helpButton",
                                 "titleBanner", "playfield"}));
}

// ---------------------------------------------------------------- closing

TEST_F(WindowTest, ExitClosesThroughTheGoodbyeCue) {
    StartLevel1();
    fakes.Forget();
    Click("exitButton");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(fakes.cues.empty());
    EXPECT_EQ(fakes.cuesPlayedToEnd, std::vector<Cue>{Cue::Goodbye});
    EXPECT_FALSE(Timer("fallTimer")->isActive());
    EXPECT_FALSE(Timer("blinkTimer")->isActive());
}

TEST_F(WindowTest, CloseArrivingDuringTheGoodbyeCueSaysGoodbyeOnce) {
    int closesDuringCue = 0;
    fakes.whilePlaying = [&](Cue cue) {
        if (cue != Cue::Goodbye)
            return;
        // The title bar's close, delivered while the cue still holds the program.
        ++closesDuringCue;
        window->close();
        QTest::mouseClick(Control("startLevelButton"), Qt::LeftButton);  // and a stray click
    };
    window->close();
    EXPECT_EQ(closesDuringCue, 1);
    EXPECT_EQ(std::count(fakes.cuesPlayedToEnd.begin(), fakes.cuesPlayedToEnd.end(), Cue::Goodbye),
              1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Game().playState(), engine::PlayState::Idle);  // the click was not handled
}

// ---------------------------------------------------------------- keys

struct KeyCase {
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class KeysTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeysTest, KeysReachTheGameWhicheverControlHasTheFocus) {
    const KeyCase& k = GetParam();
    StartLevel1();
    Control(k.focus)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Control(k.focus));
    const engine::Brick before = *Game().fallingBrick();
    Key(k.key, k.modifiers);
    switch (k.key) {
        case Qt::Key_Left:
            EXPECT_EQ(*Game().fallingBrick(), before.Moved(-1, 0));
            break;
        case Qt::Key_Right:
            EXPECT_EQ(*Game().fallingBrick(), before.Moved(1, 0));
            break;
        case Qt::Key_Insert:
            EXPECT_EQ(*Game().fallingBrick(), before.Turned());
            break;
        case Qt::Key_Down:
            EXPECT_EQ(Timer("fallTimer")->interval(), 7);
            break;
        default:
            break;
    }
    // The key pressed no button and opened no panel.
    EXPECT_FALSE(Control("helpPanel")->isVisible());
    EXPECT_FALSE(Control("aboutPanel")->isVisible());
    EXPECT_EQ(Button("pauseButton")->text(), QStringLiteral("Pause"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysTest,
    ::testing::Values(KeyCase{"playfield", Qt::Key_Left, Qt::NoModifier},
                      KeyCase{"playfield", Qt::Key_Right, Qt::ShiftModifier},
                      KeyCase{"helpButton", Qt::Key_Left, Qt::NoModifier},
                      KeyCase{"helpButton", Qt::Key_Right, Qt::ControlModifier},
                      KeyCase{"aboutButton", Qt::Key_Insert, Qt::AltModifier},
                      KeyCase{"pauseButton", Qt::Key_Down, Qt::NoModifier},
                      KeyCase{"startLevelButton", Qt::Key_Insert,
                              Qt::ShiftModifier | Qt::ControlModifier},
                      KeyCase{"titleBanner", Qt::Key_Left, Qt::KeypadModifier}));

TEST_F(WindowTest, HeldKeyMovesOncePerRepeat) {
    StartLevel1();
    QWidget* target = QApplication::focusWidget();
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }
    EXPECT_EQ(Game().fallingBrick()->column, 4);
}

TEST_F(WindowTest, KeysWhilePausedOrBeforeAnyLevelDoNothing) {
    Key(Qt::Key_Left);
    EXPECT_FALSE(Game().fallingBrick());
    StartLevel1();
    Click("pauseButton");
    Key(Qt::Key_Left);
    EXPECT_EQ(Game().fallingBrick()->column, 7);
}

}  // namespace
}  // namespace ui
