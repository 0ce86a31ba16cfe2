// SPDX-License-Identifier: MIT
// The yardstick for the game's start-up: an empty Qt Widgets window of the game's client size
// and nothing else, started the way the game is started.
#include <QApplication>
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
    window.show();
    return app.exec();
}
