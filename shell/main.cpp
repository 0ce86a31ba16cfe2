// Brikka: start-up, one copy at a time, and the end of the program.
#include <QApplication>
#include <QTime>

#include <cstdio>

#include "engine/random.h"
#include "shell/cueplayer.h"
#include "shell/singleinstance.h"
#include "ui/mainwindow.h"

namespace {

// How long a later copy tries to reach the first one before it gives up and ends anyway.
constexpr int kRestoreTimeoutMs = 1500;

bool HasGraphicalDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    return false;
}

float SecondsSinceMidnight() {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

void BringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.showNormal();
    window.raise();
    window.activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
    // Qt would abort with a message about platform plugins; say what is really missing.
    if (!HasGraphicalDisplay()) {
        std::fputs(
            "brikka: a graphical display is needed (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brikka"));

    shell::SingleInstance instance(shell::SingleInstance::UserDirectory());
    if (!instance.Claim()) {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("... duplicate instance."));
        instance.SendRestoreRequest(kRestoreTimeoutMs);
        return 0;
    }

    engine::TimeOfDayRandom random(SecondsSinceMidnight());
    shell::CuePlayer sound(QCoreApplication::applicationDirPath());
    ui::MainWindow window(sound, random);
    QObject::connect(&instance, &shell::SingleInstance::restoreRequested, &window,
                     [&window] { BringToFront(window); });

    window.PaintGradients();
    window.game().WindowOpened();
    window.show();
    return app.exec();
}
