// SPDX-License-Identifier: MIT
// The yardstick for the game's start-up: a Qt Widgets window of the game's client size with one
// button of text and nothing else, started the way the game is started: the least a window with
// text costs.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "ui/controltable.h"
#include "ui/length.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    // The size of the game's window at 96 dpi. Only the size is read from the game: nothing of it
    // is linked in.
    const ui::Scale scale;
    window.setFixedSize(scale.ToPixels(ui::kWindowWidth), scale.ToPixels(ui::kWindowHeight));
    QPushButton button(QStringLiteral("Start Level 1"), &window);
    button.move(8, 8);
    window.show();
    return app.exec();
}
