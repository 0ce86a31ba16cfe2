// Saves pictures of the window in each of its situations, for a person to look at:
//   ui_screenshots OUTDIR   (run it with QT_SCALE_FACTOR=2 for the high-density pictures)
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "tests/ui/fakes.h"
#include "ui/mainwindow.h"

namespace {

void Save(QWidget& window, const QString& dir, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void Click(ui::MainWindow& window, const char* name) {
    QTest::mouseClick(window.control(QString::fromLatin1(name)), Qt::LeftButton);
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

    ui::testing::RecordingSound sound;
    ui::testing::FixedRandom random(0.6f);
    ui::MainWindow window(sound, random);
    window.PaintGradients();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Save(window, dir, QStringLiteral("start"));

    Click(window, "Command3");
    Save(window, dir, QStringLiteral("about"));
    Click(window, "Command2");
    Click(window, "Command8");
    Save(window, dir, QStringLiteral("help"));
    Click(window, "Command9");

    Click(window, "Command1");
    QTest::qWait(1200);
    QTest::keyClick(window.control(QStringLiteral("Picture1")), Qt::Key_Left);
    QTest::qWait(700);
    Save(window, dir, QStringLiteral("playing"));
    Click(window, "Command5");
    Save(window, dir, QStringLiteral("paused"));
    Click(window, "Command5");
    Click(window, "Command1");
    Save(window, dir, QStringLiteral("restart"));
    Click(window, "Command7");

    // Fill the board up to the second row so that the next brick cannot come in.
    engine::Game& game = window.game();
    for (int r = 1; r <= engine::kFloorRow; ++r) {
        for (int c = 1; c <= engine::kLastColumn; ++c)
            game.Grid[r][c] = c == 1 ? '0' : '3';
    }
    QTest::qWait(1500);
    Save(window, dir, QStringLiteral("gameover"));

    // The last row of level 10 about to be completed by a single cell.
    game.Command1.caption = "Start Level 10";
    Click(window, "Command1");
    game.LinesLeft.caption = "1";
    QTest::qWait(250);
    for (int c = 1; c <= engine::kLastColumn; ++c)
        game.Grid[engine::kFloorRow][c] = '2';
    game.Grid[engine::kFloorRow][1] = '0';
    game.LoadShape(engine::kCatalogue[8]);
    game.BrickX = 1;
    game.BrickY = engine::kFloorRow;
    game.BrickPixelX = static_cast<engine::Int16>(engine::CellOriginX(1));
    game.BrickPixelY = static_cast<engine::Int16>(engine::CellOriginY(engine::kFloorRow));
    game.Landed = 0;
    QTest::qWait(1500);
    Save(window, dir, QStringLiteral("finished"));
    return 0;
}
