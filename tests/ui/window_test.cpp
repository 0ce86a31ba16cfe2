// The window driven as a player drives it: real clicks and keys, ticks delivered by hand, and the
// picture checked pixel by pixel at places computed from twips. Every test runs at the pixel
// ratio of its process (ctest runs the suite at 1 and at 2).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <string>

#include "engine/game.h"
#include "tests/ui/fakes.h"
#include "ui/mainwindow.h"
#include "ui/picturebox.h"

namespace ui {
namespace {

using engine::Rgb;
using testing::FixedRandom;
using testing::RecordingSound;

// At level 1 (11 kinds) r = 0.6 draws kind 7, the T; at game over it paints colour 8.
constexpr float kDrawsKind7 = 0.6f;

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(sound, random);
        window->PaintGradients();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    double Ratio() const { return window->devicePixelRatioF(); }
    QWidget* Control(const char* name) const {
        QWidget* w = window->control(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* Button(const char* name) const {
        return qobject_cast<QPushButton*>(Control(name));
    }
    QTimer* Timer(const char* name) const {
        return window->findChild<QTimer*>(QString::fromLatin1(name));
    }
    engine::Game& Game() { return window->game(); }

    void Click(const char* name) { QTest::mouseClick(Control(name), Qt::LeftButton); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // One tick of a timer, as its interval elapsing would deliver it.
    void Tick(const char* timer) { QMetaObject::invokeMethod(Timer(timer), "timeout"); }

    QImage Screen() const { return window->grab().toImage(); }

    // The device pixel that shows the point (x, y), in twips of a container's inner area.
    QPoint DevicePoint(const char* container, int x, int y) const {
        QPoint origin(0, 0);
        if (std::string(container) != "Form1") {
            auto* box = qobject_cast<PictureBox*>(Control(container));
            origin = box->mapTo(window.get(), QPoint(box->borderWidth(), box->borderWidth()));
        }
        const double r = Ratio();
        return QPoint(static_cast<int>(std::floor(origin.x() * r + x * r / 15.0)),
                      static_cast<int>(std::floor(origin.y() * r + y * r / 15.0)));
    }
    QColor On(const QImage& screen, const char* container, int x, int y) const {
        return screen.pixelColor(DevicePoint(container, x, y));
    }
    // The playfield's own picture, at a point in twips.
    QColor Cell(int x, int y) const {
        const QImage& image = qobject_cast<PictureBox*>(Control("Picture1"))->image();
        return image.pixelColor(static_cast<int>(std::floor(x * Ratio() / 15.0)),
                                static_cast<int>(std::floor(y * Ratio() / 15.0)));
    }

    void StartLevel1() {
        Click("Command1");
        Tick("Timer1");  // places the first brick
    }

    RecordingSound sound;
    FixedRandom random{kDrawsKind7};
    std::unique_ptr<MainWindow> window;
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

constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kMagenta{128, 0, 128};
constexpr Rgb kGrey{128, 128, 128};

// ---------------------------------------------------------------- the window and its layout

TEST_F(WindowTest, WindowHasItsCaptionIconAndFixedClientArea) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" BRIKKA"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage().size(), QSize(32, 32));
    EXPECT_EQ(window->size(), QSize(3975 / 15, 4350 / 15));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->control(QStringLiteral("Form1")), window.get());
    EXPECT_EQ(window->control(QStringLiteral("Shape1(1)")), nullptr);
}

struct Place {
    const char* name;
    const char* parent;
    int left, top, width, height;  // twips
};

// Panels and buttons as the game's layout places them.
const Place kPlaces[] = {
    {"Picture6", "Form1", 120, 120, 3750, 4095},
    {"Picture4", "Form1", 480, 120, 3015, 3975},
    {"Picture2", "Form1", 720, 480, 2655, 3375},
    {"Picture3", "Form1", 720, 1320, 2535, 1335},
    {"Command1", "Form1", 2520, 840, 1335, 255},
    {"Command4", "Form1", 2520, 3840, 1335, 255},
    {"Command3", "Form1", 2520, 3360, 1335, 375},
    {"Command5", "Form1", 2520, 1200, 1335, 375},
    {"Picture1", "Form1", 240, 840, 1995, 3255},
    {"Command8", "Form1", 2520, 3000, 1335, 255},
    {"Picture5", "Form1", 120, 120, 3735, 495},
    {"Command2", "Picture2", 1680, 3000, 855, 255},
    {"Command6", "Picture3", 1350, 960, 975, 255},
    {"Command7", "Picture3", 120, 960, 975, 255},
    {"Command9", "Picture4", 1800, 3000, 1095, 855},
    {"Command10", "Picture6", 120, 3480, 3495, 375},
};

TEST_F(WindowTest, PanelsAndButtonsSitWhereTheLayoutPlacesThem) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        QWidget* w = Control(p.name);
        int border = 0;
        if (std::string(p.parent) != "Form1") {
            border = qobject_cast<PictureBox*>(Control(p.parent))->borderWidth();
            EXPECT_EQ(w->parentWidget(), Control(p.parent));
        }
        EXPECT_EQ(w->geometry(),
                  QRect(p.left / 15 + border, p.top / 15 + border, p.width / 15, p.height / 15));
    }
    // Picture1's drawing area lies inside its one-pixel border: 1965 x 3225 twips.
    auto* playfield = qobject_cast<PictureBox*>(Control("Picture1"));
    EXPECT_EQ(playfield->borderWidth(), 1);
    EXPECT_EQ(playfield->image().size(), QSize(131, 215) * Ratio());
    EXPECT_EQ(qobject_cast<PictureBox*>(Control("Picture6"))->borderWidth(), 2);
}

TEST_F(WindowTest, LabelsAreTransparentAndNeverTakeTheFocus) {
    const auto labels = window->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 20);
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->autoFillBackground(), label->objectName() == QStringLiteral("Label3(1)"));
    }
    auto* title = qobject_cast<QLabel*>(Control("Label1"));
    EXPECT_EQ(title->text(), QStringLiteral("BRIKKA"));
    EXPECT_EQ(title->font().pixelSize(), 32);  // 24 pt at 96 dpi
    EXPECT_TRUE(title->font().bold());
}

// Panels and buttons lie in front of the labels of their container.
TEST_F(WindowTest, PanelsCoverTheLabelsAndButtonsBehindThem) {
    Click("Command3");
    ASSERT_TRUE(Control("Picture2")->isVisible());
    const QPoint levelLabel = Control("Level")->geometry().center();
    const QWidget* top = window->childAt(levelLabel);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(Control("Picture2") == top || Control("Picture2")->isAncestorOf(top));
    // The white card lies over the gradient, the name-and-address lines over the card.
    const QImage screen = Screen();
    EXPECT_TRUE(Near(On(screen, "Picture2", 300, 1620), Rgb{255, 255, 255}, 0));
    EXPECT_TRUE(Near(On(screen, "Picture2", 300, 1400), Rgb{130, 0, 255}, 2));
}

// ---------------------------------------------------------------- gradients

struct Sample {
    const char* surface;
    int x, y;  // twips in the surface's inner area
    Rgb colour;
    int tolerance;
};

const Sample kStartSamples[] = {
    {"Form1", 40, 2000, {0, 0, 255}, 0},    // background, left part at full blue
    {"Form1", 2420, 4300, {0, 0, 255}, 2},  // ... up to x = 2450
    {"Form1", 3000, 4300, {0, 0, 200}, 2},  // then one shade less per 10 twips
    {"Form1", 3965, 4300, {0, 0, 103}, 2},
    {"Form1", 110, 2000, {0, 0, 250}, 3},  // outer edge of the band around the playfield
    {"Form1", 1200, 710, {0, 0, 250}, 3},
    {"Form1", 235, 2000, {0, 0, 125}, 14},       // against the playfield's border
    {"Picture5", 5, 240, {0, 0, 100}, 1},        // banner, left edge
    {"Picture5", 3700, 20, {185, 0, 100}, 2},    // banner, right edge
    {"Picture1", 1000, 1500, {255, 255, 0}, 0},  // the empty playfield
    {"Form1", 3800, 2200, {192, 192, 255}, 0},   // the status box
};

TEST_F(WindowTest, StartWindowShowsItsGradients) {
    const QImage screen = Screen();
    for (const Sample& s : kStartSamples) {
        SCOPED_TRACE(std::string(s.surface) + " " + std::to_string(s.x) + "," +
                     std::to_string(s.y));
        EXPECT_TRUE(Near(On(screen, s.surface, s.x, s.y), s.colour, s.tolerance));
    }
    // The status box has a one-pixel outline in the window-text colour.
    EXPECT_TRUE(Near(screen.pixelColor(DevicePoint("Form1", 2521, 2200)), kBlack, 0));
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
        Click("Command1");
    } else {
        Click(p.open);
    }
    const QImage screen = Screen();
    for (const Sample& s : p.samples) {
        SCOPED_TRACE(std::string(s.surface) + " " + std::to_string(s.x) + "," +
                     std::to_string(s.y));
        ASSERT_TRUE(Control(s.surface)->isVisible());
        EXPECT_TRUE(Near(On(screen, s.surface, s.x, s.y), s.colour, s.tolerance));
    }
}

// The samples keep clear of each panel's 5-pixel frame and of its texts.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelGradientTest,
    ::testing::Values(PanelSamples{"Command3",
                                   {{"Picture2", 200, 80, {196, 0, 255}, 2},
                                    {"Picture2", 100, 1400, {130, 0, 255}, 2},  // blue still full
                                    {"Picture2", 100, 2000, {100, 0, 200}, 2},
                                    {"Picture2", 1000, 3260, {37, 0, 74}, 2}}},
                      PanelSamples{"restart",
                                   {{"Picture3", 100, 100, {0, 0, 236}, 2},
                                    {"Picture3", 100, 700, {0, 0, 150}, 2},
                                    {"Picture3", 100, 1220, {0, 0, 76}, 2}}},
                      PanelSamples{"Command8",
                                   {{"Picture4", 1000, 80, {210, 105, 157}, 2},
                                    {"Picture4", 90, 2000, {124, 62, 93}, 2},
                                    {"Picture4", 1000, 3860, {42, 21, 31}, 2}}}));

// The About gradient stops 25 twips short of the panel's right inner edge, where the panel's own
// colour stays in its picture; on screen the panel's 5-pixel frame is drawn over that strip.
TEST_F(WindowTest, AboutGradientLeavesAStripOfBackgroundAtTheRight) {
    const QImage& image = qobject_cast<PictureBox*>(Control("Picture2"))->image();
    const int strip = image.width() - static_cast<int>(std::lround(2600 * Ratio() / 15));
    EXPECT_GE(strip, static_cast<int>(25 * Ratio() / 15));
    for (int y : {3, 1000, 3300}) {
        const int row = static_cast<int>(y * Ratio() / 15);
        EXPECT_EQ(image.pixelColor(image.width() - 1, row), QColor(192, 0, 192)) << y;
        EXPECT_EQ(image.pixelColor(image.width() - strip, row), QColor(192, 0, 192)) << y;
        EXPECT_NE(image.pixelColor(image.width() - strip - 1, row), QColor(192, 0, 192)) << y;
    }
}

// ---------------------------------------------------------------- the playfield

// The device pixels of a row of the playfield's picture, from x1 to x2 in twips, as runs of one
// colour: Y light yellow, K black, M magenta, G grey, ? anything else.
std::string Runs(const QImage& image, double ratio, int x1, int x2, int y) {
    std::string runs;
    const int row = static_cast<int>(std::floor(y * ratio / 15.0));
    for (int x = static_cast<int>(std::floor(x1 * ratio / 15.0));
         x <= static_cast<int>(std::floor(x2 * ratio / 15.0)); ++x) {
        const QColor c = image.pixelColor(x, row);
        char k = '?';
        if (c == QColor(255, 255, 0))
            k = 'Y';
        if (c == QColor(0, 0, 0))
            k = 'K';
        if (c == QColor(128, 0, 128))
            k = 'M';
        if (c == QColor(128, 128, 128))
            k = 'G';
        if (runs.empty() || runs.back() != k)
            runs += k;
    }
    return runs;
}

TEST_F(WindowTest, NewBrickShowsItsSquaresWithBordersAndGutters) {
    StartLevel1();
    ASSERT_EQ(Game().BrickKind, 7);
    const QImage& image = qobject_cast<PictureBox*>(Control("Picture1"))->image();
    // Top row "050": only the middle square, (1060, 5)-(1200, 145).
    EXPECT_TRUE(Near(Cell(1130, 75), kMagenta, 0));
    EXPECT_TRUE(Near(Cell(975, 75), kYellow, 0));
    EXPECT_TRUE(Near(Cell(1285, 75), kYellow, 0));
    EXPECT_EQ(Runs(image, Ratio(), 1050, 1210, 75), "YKMKY");
    // Lower row "555": three bordered squares with light-yellow gutters between them.
    EXPECT_EQ(Runs(image, Ratio(), 895, 1365, 230), "YKMKYKMKYKMKY");
    // A square is 140 twips across and its gutter 15, as near as whole pixels come.
    const int square = static_cast<int>(image.width() / 131.0 * 140 / 15);
    int width = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, static_cast<int>(230 * Ratio() / 15)) != QColor(255, 255, 0)) {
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
    ASSERT_EQ(Game().BrickX, 6);
    const QImage& image = qobject_cast<PictureBox*>(Control("Picture1"))->image();
    // The old top square (1060, 5)-(1200, 145) and the old right square are erased without border.
    EXPECT_EQ(Runs(image, Ratio(), 1050, 1210, 75), "Y");
    EXPECT_EQ(Runs(image, Ratio(), 1205, 1365, 230), "Y");
    EXPECT_TRUE(Near(Cell(975, 75), kMagenta, 0));  // the new top square
}

TEST_F(WindowTest, PlayfieldPictureSurvivesAPanelOverIt) {
    StartLevel1();
    QWidget* playfield = Control("Picture1");
    const QImage before = playfield->grab().toImage();
    Click("Command8");
    Click("Command9");
    window->hide();
    window->show();
    EXPECT_EQ(playfield->grab().toImage(), before);
}

TEST_F(WindowTest, GameOverFillsTheBoardAndBlinks) {
    StartLevel1();
    // A landed heap up to row 1: the next brick cannot leave row 0.
    for (int r = 1; r <= engine::kFloorRow; ++r) {
        for (int c = 1; c <= engine::kLastColumn; ++c)
            Game().Grid[r][c] = c == 1 ? '0' : '3';
    }
    Game().Landed = 1;
    Tick("Timer1");  // the next brick comes in
    Tick("Timer1");  // and cannot fall
    ASSERT_TRUE(Control("GameOverLabel")->isVisible());
    EXPECT_EQ(Button("Command1")->text(), QStringLiteral("Restart Level 1"));
    EXPECT_FALSE(Button("Command5")->isEnabled());
    EXPECT_FALSE(Timer("Timer1")->isActive());
    // r = 0.6 paints colour 8 everywhere: every cell grey with a black border. The fill starts
    // at x = -25, five twips right of the board's cells.
    const QImage& image = qobject_cast<PictureBox*>(Control("Picture1"))->image();
    for (int row : {0, 3, 15, 20}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Runs(image, Ratio(), 905, 1372, 155 * row + 75), "YKGKYKGKYKGKY");
        EXPECT_TRUE(Near(Cell(-30 + 75, 155 * row + 75), kGrey, 0));   // column 1
        EXPECT_TRUE(Near(Cell(1830 + 75, 155 * row + 75), kGrey, 0));  // column 13
    }
    // The blink: Timer2 runs at 250 ms and each tick shows the label in the game's colour.
    ASSERT_TRUE(Timer("Timer2")->isActive());
    EXPECT_EQ(Timer("Timer2")->interval(), 250);
    for (int i = 0; i < 3; ++i) {
        Tick("Timer2");
        const Rgb expected = engine::kPalette.at(Game().GameOverLabel.colour);
        EXPECT_TRUE(
            Near(Control("GameOverLabel")->palette().color(QPalette::WindowText), expected, 0));
    }
}

TEST_F(WindowTest, FinishingLevel10ShowsThePaintedPanel) {
    Game().Command1.caption = "Start Level 10";
    Click("Command1");
    Tick("Timer1");
    // The floor row complete but for column 1, where a single cell is about to land.
    Game().LinesLeft.caption = "1";
    for (int c = 1; c <= engine::kLastColumn; ++c)
        Game().Grid[engine::kFloorRow][c] = '2';
    Game().Grid[engine::kFloorRow][1] = '0';
    Game().LoadShape(engine::kCatalogue[8]);
    Game().BrickKind = 8;
    Game().BrickX = 1;
    Game().BrickY = engine::kFloorRow;
    Game().BrickPixelX = static_cast<engine::Int16>(engine::CellOriginX(1));
    Game().BrickPixelY = static_cast<engine::Int16>(engine::CellOriginY(engine::kFloorRow));
    Game().Landed = 0;
    sound.cues.clear();
    Tick("Timer1");  // lands, clears the row, waits a second, paints and shows the panel

    ASSERT_TRUE(Control("Picture6")->isVisible());
    EXPECT_EQ(sound.cues, (std::vector<int>{4, 7, 9, 11}));
    EXPECT_EQ(Button("Command1")->text(), QStringLiteral("Start Level 1"));
    for (const char* name : {"Command1", "Command3", "Command4", "Command8"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Button("Command5")->isEnabled());
    const QImage screen = Screen();
    EXPECT_TRUE(Near(On(screen, "Picture6", 1000, 4000), {0, 55, 0}, 2));    // bottom stripe
    EXPECT_TRUE(Near(On(screen, "Picture6", 30, 3000), {100, 55, 100}, 2));  // y = 3000: shade 100
    EXPECT_TRUE(Near(On(screen, "Picture6", 30, 100), {255, 55, 255}, 0));   // capped at the top
    const QColor face = window->palette().color(QPalette::Button);
    EXPECT_EQ(On(screen, "Picture6", 1000, 4025), face);  // the band below the last stripe

    Click("Command10");
    EXPECT_FALSE(Control("Picture6")->isVisible());
    EXPECT_FALSE(Button("Command5")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));
}

// ---------------------------------------------------------------- clicks

TEST_F(WindowTest, StartPauseAndContinue) {
    EXPECT_FALSE(Button("Command5")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));
    Click("Command1");
    EXPECT_EQ(Button("Command1")->text(), QStringLiteral("Restart Level 1"));
    EXPECT_TRUE(Button("Command5")->isEnabled());
    ASSERT_TRUE(Timer("Timer1")->isActive());
    EXPECT_EQ(Timer("Timer1")->interval(), 170);
    EXPECT_EQ(Timer("Timer1")->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));

    Click("Command5");
    EXPECT_EQ(Button("Command5")->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(Control("PauseLabel")->isVisible());
    EXPECT_FALSE(Timer("Timer1")->isActive());
    // The focus went back to the playfield: Space and Enter press no button.
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_EQ(Button("Command5")->text(), QStringLiteral("Continue"));

    Click("Command5");
    EXPECT_EQ(Button("Command5")->text(), QStringLiteral("Pause"));
    EXPECT_FALSE(Control("PauseLabel")->isVisible());
    EXPECT_TRUE(Timer("Timer1")->isActive());
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));
}

TEST_F(WindowTest, AboutWhilePausedKeepsThePause) {
    StartLevel1();
    Click("Command5");
    Click("Command3");
    EXPECT_TRUE(Control("Picture2")->isVisible());
    for (const char* name : {"Command1", "Command3", "Command4", "Command5", "Command8"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    Click("Command2");
    EXPECT_FALSE(Control("Picture2")->isVisible());
    EXPECT_TRUE(Button("Command5")->isEnabled());
    EXPECT_EQ(Button("Command5")->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(Control("PauseLabel")->isVisible());
    EXPECT_FALSE(Timer("Timer1")->isActive());
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));
}

TEST_F(WindowTest, HelpBeforeAnyLevelStartsNothing) {
    Click("Command8");
    EXPECT_TRUE(Control("Picture4")->isVisible());
    Click("Command9");
    EXPECT_FALSE(Control("Picture4")->isVisible());
    EXPECT_FALSE(Button("Command5")->isEnabled());
    EXPECT_FALSE(Timer("Timer1")->isActive());
    for (const char* name : {"Command1", "Command3", "Command4", "Command8"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
}

TEST_F(WindowTest, RestartQuestionNoResumesAndYesRestarts) {
    StartLevel1();
    Key(Qt::Key_Down);  // fast drop
    Click("Command1");
    EXPECT_TRUE(Control("Picture3")->isVisible());
    EXPECT_FALSE(Timer("Timer1")->isActive());
    EXPECT_FALSE(Button("Command1")->isEnabled());

    Click("Command7");  // NO: play goes on at the fast interval
    EXPECT_FALSE(Control("Picture3")->isVisible());
    ASSERT_TRUE(Timer("Timer1")->isActive());
    EXPECT_EQ(Timer("Timer1")->interval(), 7);
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));

    Click("Command5");  // paused, then YES restarts unpaused
    Click("Command1");
    Click("Command6");
    EXPECT_FALSE(Control("Picture3")->isVisible());
    EXPECT_EQ(Button("Command5")->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(Button("Command5")->isEnabled());
    EXPECT_FALSE(Control("PauseLabel")->isVisible());
    EXPECT_EQ(Timer("Timer1")->interval(), 170);
    EXPECT_EQ(QApplication::focusWidget(), Control("Picture1"));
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
    EXPECT_EQ(seen, (QStringList{"Command3", "Command4", "Command1", "Command8", "Picture5",
                                 "Picture1"}));
}

// ---------------------------------------------------------------- closing

TEST_F(WindowTest, ExitClosesThroughTheGoodbyeCue) {
    StartLevel1();
    sound.cues.clear();
    Click("Command4");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sound.cues, std::vector<int>{10});
    EXPECT_FALSE(Timer("Timer1")->isActive());
    EXPECT_FALSE(Timer("Timer2")->isActive());
}

TEST_F(WindowTest, CloseArrivingDuringTheGoodbyeCueUnloadsOnce) {
    int closesDuringCue = 0;
    sound.onPlay = [&](int cue) {
        if (cue != 10)
            return;
        // The title bar's close, delivered while the cue still holds the program.
        ++closesDuringCue;
        window->close();
        QTest::mouseClick(Control("Command1"), Qt::LeftButton);  // and a stray click
    };
    window->close();
    EXPECT_EQ(closesDuringCue, 1);
    EXPECT_EQ(std::count(sound.cues.begin(), sound.cues.end(), 10), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Game().GameRunning, 0);  // the click was not handled
}

// ---------------------------------------------------------------- keys

struct KeyCase {
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class KeyPreviewTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyPreviewTest, KeysReachTheGameWhicheverControlHasTheFocus) {
    const KeyCase& k = GetParam();
    StartLevel1();
    Control(k.focus)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Control(k.focus));
    const engine::Int16 x = Game().BrickX;
    const engine::Int16 rotation = Game().RotationState;
    Key(k.key, k.modifiers);
    switch (k.key) {
        case Qt::Key_Left:
            EXPECT_EQ(Game().BrickX, x - 1);
            break;
        case Qt::Key_Right:
            EXPECT_EQ(Game().BrickX, x + 1);
            break;
        case Qt::Key_Insert:
            EXPECT_EQ(Game().RotationState, rotation + 1);
            break;
        case Qt::Key_Down:
            EXPECT_EQ(Timer("Timer1")->interval(), 7);
            EXPECT_EQ(Game().FastDrop, 1);
            break;
        default:
            break;
    }
    // The key pressed no button and opened no panel.
    EXPECT_FALSE(Control("Picture4")->isVisible());
    EXPECT_FALSE(Control("Picture2")->isVisible());
    EXPECT_EQ(Button("Command5")->text(), QStringLiteral("Pause"));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPreviewTest,
                         ::testing::Values(KeyCase{"Picture1", Qt::Key_Left, Qt::NoModifier},
                                           KeyCase{"Picture1", Qt::Key_Right, Qt::ShiftModifier},
                                           KeyCase{"Command8", Qt::Key_Left, Qt::NoModifier},
                                           KeyCase{"Command8", Qt::Key_Right, Qt::ControlModifier},
                                           KeyCase{"Command3", Qt::Key_Insert, Qt::AltModifier},
                                           KeyCase{"Command5", Qt::Key_Down, Qt::NoModifier},
                                           KeyCase{"Command1", Qt::Key_Insert,
                                                   Qt::ShiftModifier | Qt::ControlModifier},
                                           KeyCase{"Picture5", Qt::Key_Left, Qt::KeypadModifier}));

TEST_F(WindowTest, HeldKeyMovesOncePerRepeat) {
    StartLevel1();
    QWidget* target = QApplication::focusWidget();
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }
    EXPECT_EQ(Game().BrickX, 4);
}

TEST_F(WindowTest, KeysWhilePausedOrBeforeAnyLevelDoNothing) {
    Key(Qt::Key_Left);
    EXPECT_EQ(Game().BrickX, 0);
    StartLevel1();
    Click("Command5");
    Key(Qt::Key_Left);
    EXPECT_EQ(Game().BrickX, 7);
}

}  // namespace
}  // namespace ui
