// SPDX-License-Identifier: MIT
// The yardstick for the game's start-up: an empty Qt Widgets window of the game's client size
// and nothing else, started the way the game is started.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    // 3975 x 4350 twips at 15 twips to the pixel, as the game's window.
    window.setFixedSize(265, 290);
    window.show();
    return app.exec();
}
