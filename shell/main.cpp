// SPDX-License-Identifier: MIT
// Brikka: start-up, one copy at a time, and the end of the program.
#include <QApplication>
#include <QList>
#include <QTime>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/random.h"
#include "shell/cueplayer.h"
#include "shell/singleinstance.h"
#include "shell/terminationsignals.h"
#include "shell/windowwatch.h"
#include "ui/mainwindow.h"
#include "ui/twips.h"

namespace {

// How long a later copy tries to reach the first one before it gives up.
constexpr int kRestoreTimeoutMs = 1500;
// Set to 1 by the tests only: lets the game run on a window system without a screen.
constexpr char kAllowHeadless[] = "BRIKKA_ALLOW_HEADLESS";
// Scale factors outside this range make a window too small to use or too large to allocate.
constexpr double kSmallestScale = 0.25;
constexpr double kLargestScale = 5.0;

bool HasGraphicalDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    return false;
}

// Text from the environment, made safe for one line of stderr.
std::string OneLine(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text.toLocal8Bit().toStdString();
}

std::string DisplayFailure() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QStringLiteral("xcb")) &&
        !platform.startsWith(QStringLiteral("wayland"))) {
        return "brikka: the window system \"" + OneLine(platform) +
               "\" (QT_QPA_PLATFORM) cannot show a window\n";
    }
    const char* name = qEnvironmentVariableIsEmpty("DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY";
    return "brikka: cannot open a window on the display \"" + OneLine(qEnvironmentVariable(name)) +
           "\"\n";
}

// While Qt opens the display its messages are held back: when it fails, the game's own line is
// all that is said, and the program ends with status 1 instead of an abort.
QList<QByteArray> gHeldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(DisplayFailure().c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    gHeldMessages.append(qFormatLogMessage(type, context, message).toLocal8Bit());
}

// Qt paints nothing sensible below a factor of 1 and shows no window at 0. Factors below 1 are
// applied by the window itself; nonsense counts as 1.
void SettleScaleFactor() {
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor < kSmallestScale || factor > kLargestScale) {
        qputenv("QT_SCALE_FACTOR", "1");
    } else if (factor < 1) {
        qputenv("QT_SCALE_FACTOR", "1");
        ui::SetWindowScale(factor);
    } else {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
    }
}

// Window systems that draw into memory only: nobody could see or close the game.
bool IsHeadless(const QString& platform) {
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal") ||
           platform == QStringLiteral("minimalegl");
}

float SecondsSinceMidnight() {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

void BringToFront(QWidget& window, const shell::WindowWatch& watch) {
    // A window that another program took off the screen without minimizing it is shown afresh;
    // one still on its way to the screen (the copies were started together) is left to arrive.
    const QWindow* handle = window.windowHandle();
    if (watch.WasOnScreen() && !window.isMinimized() && handle != nullptr && !handle->isExposed())
        window.hide();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.showNormal();
    window.raise();
    window.activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
    // A closed stderr or a client that went away must not end the game.
    shell::IgnoreBrokenPipes();
    // Qt would abort with a message about platform plugins; say what is really missing.
    if (!HasGraphicalDisplay()) {
        std::fputs(
            "brikka: a graphical display is needed (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
            stderr);
        return 1;
    }
    SettleScaleFactor();
    // A runtime directory that is not the user's alone is used by nothing in the game: the
    // libraries below would otherwise make it, relative to the current directory if need be.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") &&
        !shell::SingleInstance::IsPrivate(qEnvironmentVariable("XDG_RUNTIME_DIR"))) {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    qInstallMessageHandler(HoldMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QByteArray& message : std::exchange(gHeldMessages, {})) {
        std::fprintf(stderr, "%s\n", message.constData());
    }
    QCoreApplication::setApplicationName(QStringLiteral("Brikka"));

    const QString platform = QGuiApplication::platformName();
    if (IsHeadless(platform) && qEnvironmentVariable(kAllowHeadless) != QStringLiteral("1")) {
        std::fprintf(stderr, "brikka: the window system \"%s\" has no screen to show the game on\n",
                     OneLine(platform).c_str());
        return 1;
    }

    // From here on SIGTERM and SIGINT end the game through its event loop.
    shell::TerminationSignals termination;
    QString noDirectory;
    const QString directory = shell::SingleInstance::UserDirectory(&noDirectory);
    shell::SingleInstance instance(directory);
    using Claimed = shell::SingleInstance::Claimed;
    Claimed claimed = instance.Claim();
    if (claimed == Claimed::Later) {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("... duplicate instance."));
        if (instance.SendRestoreRequest(kRestoreTimeoutMs))
            return 0;
        // The running copy may have begun to close just then, letting go of the lock a moment
        // after its socket: one more look. A copy that holds the lock and does not answer still
        // keeps this one from showing a second window.
        claimed = instance.Claim();
        if (claimed == Claimed::Later)
            return 0;
    }
    if (claimed == Claimed::Unguarded) {
        std::fprintf(stderr, "brikka: %s; a second copy of the game would not be noticed\n",
                     OneLine(directory.isEmpty() ? noDirectory : instance.problem()).c_str());
    }

    engine::TimeOfDayRandom random(SecondsSinceMidnight());
    shell::CuePlayer sound(QCoreApplication::applicationDirPath());
    ui::MainWindow window(sound, random);
    // Nothing may be added to the window's caption, whatever name this copy gave itself above.
    QGuiApplication::setApplicationDisplayName(window.windowTitle());

    window.show();

    const bool x11 = platform == QStringLiteral("xcb");
    shell::WindowWatch watch(window, x11 ? static_cast<quintptr>(window.winId()) : 0);
    QObject::connect(&instance, &shell::SingleInstance::restoreRequested, &window,
                     [&window, &watch] { BringToFront(window, watch); });
    // Once closing has begun this copy no longer counts: a start during the goodbye cue runs.
    QObject::connect(&watch, &shell::WindowWatch::closing, &instance,
                     &shell::SingleInstance::Release);
    auto end = [&instance] {
        instance.Release();
        QCoreApplication::exit(0);
    };
    QObject::connect(&watch, &shell::WindowWatch::gone, &app, end);
    QObject::connect(&termination, &shell::TerminationSignals::received, &app, end);
    return app.exec();
}
