// SPDX-License-Identifier: MIT
// Saves pictures of the window in each of its situations, for a person to look at:
//   ui_screenshots OUTDIR   (run it with QT_SCALE_FACTOR=2 for the high-density pictures)
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/setup.h"
#include "tests/fake_ports.h"
#include "ui/mainwindow.h"

namespace {

void Save(QWidget& window, const QString& dir, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void Click(ui::MainWindow& window, const char* name) {
    QTest::mouseClick(window.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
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
    fakes.fallback = 0.6f;
    ui::MainWindow window(fakes, fakes);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Save(window, dir, QStringLiteral("start"));

    Click(window, "aboutButton");
    Save(window, dir, QStringLiteral("about"));
    Click(window, "aboutOkButton");
    Click(window, "helpButton");
    Save(window, dir, QStringLiteral("help"));
    Click(window, "helpOkButton");

    Click(window, "startLevelButton");
    QTest::qWait(1200);
    QTest::keyClick(window.findChild<QWidget*>(QStringLiteral("playfield")), Qt::Key_Left);
    QTest::qWait(700);
    Save(window, dir, QStringLiteral("playing"));
    Click(window, "pauseButton");
    Save(window, dir, QStringLiteral("paused"));
    Click(window, "pauseButton");
    Click(window, "startLevelButton");
    Save(window, dir, QStringLiteral("restart"));
    Click(window, "restartNoButton");

    // Fill the board up to the second row so that the next brick cannot come in.
    const std::vector<std::string> rows(engine::kRows - 1, "0333333333333");
    window.Arrange([&](engine::Setup& setup) { setup.LandedCells(rows); });
    QTest::qWait(1500);
    Save(window, dir, QStringLiteral("gameover"));

    // The last row of level 10 about to be completed by a single cell.
    window.Arrange([](engine::Setup& setup) {
        setup.StartLevel(10, 8)
            .LinesLeft(1)
            .LandedCells({"0222222222222"})
            .FallingBrick(8, 1, engine::kFloorRow);
    });
    QTest::qWait(1500);
    Save(window, dir, QStringLiteral("finished"));
    return 0;
}
