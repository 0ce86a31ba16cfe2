// SPDX-License-Identifier: MIT
// The yardstick for the game's start-up: a Qt Widgets window of the game's client size with one
// button of text and nothing else, started the way the game is started: the least a window with
// text costs.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "ui/controltable.h"
#include "ui/twips.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    // The client area of the game's window, at 15 twips to the pixel. Only the size is read from
    // the game: nothing of it is linked in.
    window.setFixedSize(ui::kClientWidth / ui::kTwipsPerPixel,
                        ui::kClientHeight / ui::kTwipsPerPixel);
    QPushButton button(QStringLiteral("Start Level 1"), &window);
    button.move(8, 8);
    window.show();
    return app.exec();
}
