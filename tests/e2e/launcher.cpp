// SPDX-License-Identifier: MIT
// Plays the part of an X11 launcher for the tests: announces the start of a program with a
// startup notification ("new:") stamped with the X server's time now, and prints the startup id,
// which the launcher hands the program as DESKTOP_STARTUP_ID, and, on a Wayland desktop, also as
// XDG_ACTIVATION_TOKEN.
#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>

#include "shell/activation.h"

int main() {
    const quint32 time = shell::x11::FreshTime();
    if (time == 0) {
        std::fprintf(stderr, "no X server answered\n");
        return 1;
    }
    const QByteArray id =
        "brikka-e2e-" + QByteArray::number(::getpid()) + "_TIME" + QByteArray::number(time);
    shell::x11::SendStartupMessage("new: ID=" + id + " NAME=Brikka SCREEN=0");
    std::printf("%s\n", id.constData());
    return 0;
}
