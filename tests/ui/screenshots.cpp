// SPDX-License-Identifier: MIT
// Saves pictures of the window in each of its situations, for a person to look at and for
// comparing two builds byte for byte:
//   ui_screenshots OUTDIR   (run it with QT_SCALE_FACTOR=2 for the high-density pictures)
// The timers never tick by themselves here: each tick is delivered by hand, so the same build
// always saves the same pictures.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/setup.h"
#include "tests/fake_ports.h"
#include "tests/ui/arranged_window.h"

namespace {

int gFailures = 0;

// Both timers stopped: what the window shows changes only by the ticks delivered below.
void Hush(QWidget& window) {
    for (QTimer* timer : window.findChildren<QTimer*>())
        timer->stop();
}

void Save(QWidget& window, const QString& dir, const QString& name) {
    Hush(window);
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++gFailures;
    }
}

void Click(QWidget& window, const char* name) {
    QTest::mouseClick(window.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
    Hush(window);
}

void Key(QWidget& window, Qt::Key key) {
    QTest::keyClick(window.findChild<QWidget*>(QStringLiteral("playfield")), key);
    Hush(window);
}

// One tick of a timer, as its interval elapsing would deliver it.
void Tick(QWidget& window, const char* timer, int times = 1) {
    for (int n = 0; n < times; ++n) {
        QMetaObject::invokeMethod(window.findChild<QTimer*>(QString::fromLatin1(timer)), "timeout");
        Hush(window);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    engine::testing::FakePorts fakes;  // the speakers and the dice
    fakes.fallback = 0.6f;             // kind 7, the T, at level 1
    ui::testing::ArrangedWindow window(fakes, fakes);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Save(window, dir, QStringLiteral("01-start"));

    Click(window, "aboutButton");
    Save(window, dir, QStringLiteral("02-about"));
    Click(window, "aboutOkButton");
    Click(window, "helpButton");
    Save(window, dir, QStringLiteral("03-help"));
    Click(window, "helpOkButton");

    // A T brought in, steered and turned on its way down.
    Click(window, "startLevelButton");
    Tick(window, "fallTimer", 4);
    Key(window, Qt::Key_Left);
    Key(window, Qt::Key_Insert);
    Tick(window, "fallTimer", 3);
    Save(window, dir, QStringLiteral("04-playing"));
    Click(window, "pauseButton");
    Save(window, dir, QStringLiteral("05-paused"));
    Click(window, "pauseButton");
    Click(window, "startLevelButton");
    Save(window, dir, QStringLiteral("06-restart"));
    Click(window, "restartNoButton");

    // A bar of two just come in over a board full up to the second row: it cannot fall, and the
    // next tick ends the game. The cover's colours are drawn from a known series.
    const std::vector<std::string> rows(engine::kRows - 1, "0333333333333");
    window.Arrange([&](engine::Setup& setup) { setup.StartLevel(1, 10).LandedCells(rows); });
    Hush(window);
    for (int n = 0; n < 400; ++n)
        fakes.randoms.push_back(static_cast<float>((n * 37) % 100) / 100.0f);
    Tick(window, "fallTimer");
    Save(window, dir, QStringLiteral("07-gameover-0"));
    Tick(window, "blinkTimer");
    Save(window, dir, QStringLiteral("08-gameover-1"));
    Tick(window, "blinkTimer");
    Save(window, dir, QStringLiteral("09-gameover-2"));

    // The last row of level 1 completed by a single cell.
    window.Arrange([](engine::Setup& setup) {
        setup.StartLevel(1, 8)
            .LinesLeft(1)
            .LandedCells({"0222222222222"})
            .FallingBrick(8, 1, engine::kFloorRow);
    });
    Tick(window, "fallTimer");
    Save(window, dir, QStringLiteral("10-levelcomplete"));

    // The last row of level 10 completed the same way: the game is won.
    window.Arrange([](engine::Setup& setup) {
        setup.StartLevel(10, 8)
            .LinesLeft(1)
            .LandedCells({"0444444444444", "0222222222222"})
            .FallingBrick(8, 1, engine::kFloorRow);
    });
    Tick(window, "fallTimer");
    Save(window, dir, QStringLiteral("11-finished"));
    Click(window, "aboutButton");
    Save(window, dir, QStringLiteral("12-finished-about"));
    return gFailures == 0 ? 0 : 1;
}
