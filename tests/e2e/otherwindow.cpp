// SPDX-License-Identifier: MIT
// Another program's window for the tests: a text field titled "other window" that the player
// clicks and types into, so that the window manager counts it as the one in use.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("other window"));
    field.resize(300, 60);
    field.move(600, 400);
    field.show();
    return app.exec();
}
