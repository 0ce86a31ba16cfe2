// SPDX-License-Identifier: MIT
// Brikka: start-up, one copy at a time, and the end of the program.
#include <QApplication>
#include <QFile>
#include <QList>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/random.h"
#include "shell/activation.h"
#include "shell/cueplayer.h"
#include "shell/descriptor.h"
#include "shell/singleinstance.h"
#include "shell/standardstreams.h"
#include "shell/terminationsignals.h"
#include "shell/windowsystem.h"
#include "shell/windowwatch.h"
#include "ui/controltable.h"
#include "ui/mainwindow.h"
#include "ui/twips.h"

#ifndef BRIKKA_APP_ID
#error "BRIKKA_APP_ID names the game to the desktop"
#endif

namespace {

// How long a later copy tries to reach the first one before it gives up.
constexpr int kRestoreTimeoutMs = 1500;
// A window manager that honours the activation has done so by then; else the window asks for
// attention.
constexpr int kActivationMs = 1000;
// Room for the window manager's frame around the window, in logical pixels, when the window is
// fitted onto the screen: a title bar above, thin borders elsewhere.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
// 1440 twips to the inch at 96 logical pixels to the inch.
constexpr double kTwipsPerPixel = 15.0;

using shell::OneLine;

std::string DisplayFailure() {
    const char* name = qEnvironmentVariableIsEmpty("DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY";
    return "brikka: cannot open a window on the display \"" + OneLine(qEnvironmentVariable(name)) +
           "\"\n";
}

// While Qt opens the display and shows the window its messages are held back: when it fails,
// the game's own line is all that is said, and the program ends with status 1 instead of an
// abort.
QList<QByteArray> gHeldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        shell::SingleInstance::RemoveFilesAtAbruptEnd();
        std::fputs(DisplayFailure().c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    gHeldMessages.append(qFormatLogMessage(type, context, message).toLocal8Bit());
}

// Afterwards Qt's messages are written as usual. The window system ends the program by itself
// when its display or compositor goes away, saying so first: the lock and socket go with it.
QtMessageHandler gDefaultHandler = nullptr;

void WatchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg || message.contains(QStringLiteral("connection broke")) ||
        message.contains(QStringLiteral("connection experienced a fatal error"))) {
        shell::SingleInstance::RemoveFilesAtAbruptEnd();
    }
    gDefaultHandler(type, context, message);
}

float SecondsSinceMidnight() {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

// The folder of the executable, where the cue files lie. Its name may be bytes that are no text
// in any encoding: then the folder is reached through a descriptor held open while the cues are
// read, so that no byte of its name is ever decoded.
QString CueFolder(int* held) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return QCoreApplication::applicationDirPath();
    QByteArray folder(path, length);
    folder.truncate(std::max<qsizetype>(1, folder.lastIndexOf('/')));
    if (QFile::encodeName(QFile::decodeName(folder)) == folder)
        return QFile::decodeName(folder);
    *held = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return *held >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(*held)
                      : QCoreApplication::applicationDirPath();
}

// The screen's room for the window, in logical pixels.
QRect Room(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Logical pixels of a length in twips, at the window's scale.
int Pixels(int twips, double scale) {
    return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

// The window shrinks until it fits on the screen with its frame: Exit stays in reach at every
// scale. Returns the scale to build the window at.
double FitOntoScreen(double scale) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return scale;
    const QRect room = screen->availableGeometry();
    const double width = Pixels(ui::kClientWidth, scale) + kFrameWidth;
    const double height = Pixels(ui::kClientHeight, scale) + kFrameHeight;
    const double fit = std::min(room.width() / width, room.height() / height);
    return fit < 1 && fit > 0 ? std::max(0.25, scale * fit) : scale;
}

// The window's place, moved as little as needed to have the whole window and its title bar on
// the screen.
QPoint PlaceInView(const QWidget& window, QPoint place) {
    const QRect room = Room(window);
    if (room.isEmpty())
        return place;
    const int right = room.right() + 1 - window.width() - kFrameWidth;
    const int bottom = room.bottom() + 1 - window.height() - kFrameHeight;
    return QPoint(std::clamp(place.x(), room.left(), std::max(room.left(), right)),
                  std::clamp(place.y(), room.top(), std::max(room.top(), bottom)));
}

void BringToFront(QWidget& window, const shell::WindowWatch& watch, bool x11, double scale,
                  const shell::RestoreRequest& request) {
    // A window that another program took off the screen without minimizing it is shown afresh;
    // one still on its way to the screen (the copies were started together) is left to arrive.
    const QWindow* handle = window.windowHandle();
    if (watch.WasOnScreen() && !window.isMinimized() && handle != nullptr && !handle->isExposed())
        window.hide();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    if (x11) {
        // Moved or scaled off the screen: back to where its title bar can be reached.
        const QRect room = Room(window);
        if (!room.isEmpty() && !room.contains(window.frameGeometry()))
            window.move(PlaceInView(
                window, QPoint(Pixels(ui::kWindowLeft, scale), Pixels(ui::kWindowTop, scale))));
    }
    window.showNormal();
    window.raise();
    const quint32 time =
        request.x11Time != 0 ? request.x11Time : shell::RestoreRequest::TimeOf(request.startupId);
    if (x11 && time != 0) {
        shell::x11::Activate(window.winId(), time);
    } else {
        // Qt's Wayland window activates with the token it finds here. A startup id from an X11
        // launcher serves as one too.
        const QByteArray token =
            request.activationToken.isEmpty() ? request.startupId : request.activationToken;
        if (!x11 && !token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token);
        window.activateWindow();
    }
    // A window manager that does not let the window forward at least shows that it wants to be.
    QTimer::singleShot(kActivationMs, &window, [&window] {
        if (!window.isActiveWindow())
            QApplication::alert(&window);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing the program writes may land in a socket or display connection that took the
    // number of a closed stdin, stdout or stderr.
    shell::OpenStandardDescriptors();
    // A closed stderr or a client that went away must not end the game.
    shell::IgnoreBrokenPipes();
    const shell::LaunchContext launch = shell::LaunchContext::Read();
    if (const std::string failure = shell::ChooseWindowSystem(); !failure.empty()) {
        std::fputs(failure.c_str(), stderr);
        return 1;
    }
    double scale = shell::SettleScale();
    // A runtime directory that is not the user's alone is used by nothing in the game: the
    // libraries below would otherwise make it, relative to the current directory if need be.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") &&
        !shell::SingleInstance::IsPrivate(qEnvironmentVariable("XDG_RUNTIME_DIR"))) {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    // The game needs no session bus. Without an address the D-Bus library would start one,
    // seconds before the window shows and left running after the game: none is looked for.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qInstallMessageHandler(HoldMessage);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brikka"));
    // The Wayland app id; the X11 window class is set below. Both name the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRIKKA_APP_ID));

    const QString platform = QGuiApplication::platformName();
    const bool x11 = platform == QStringLiteral("xcb");
    // From here on SIGTERM, SIGINT and SIGHUP end the game through its event loop.
    shell::TerminationSignals termination;
    QString noDirectory;
    const QString directory = shell::SingleInstance::UserDirectory(&noDirectory);
    shell::SingleInstance instance(directory);
    using Claimed = shell::SingleInstance::Claimed;
    Claimed claimed = instance.Claim();
    if (claimed == Claimed::Later) {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("... duplicate instance."));
        shell::RestoreRequest request{x11 ? shell::x11::FreshTime() : 0, launch.startupId,
                                      launch.activationToken};
        // Started without a token on Wayland: one asked of the compositor lets the window at
        // least ask for attention.
        if (!x11 && launch.activationToken.isEmpty() && launch.startupId.isEmpty())
            request.activationToken = shell::wayland::RequestToken(BRIKKA_APP_ID);
        const bool sent = instance.SendRestoreRequest(kRestoreTimeoutMs, request);
        if (x11)
            shell::x11::EndStartupFeedback(launch.startupId);
        if (sent)
            return 0;
        // The running copy may have begun to close just then, letting go of the lock a moment
        // after its socket: one more look.
        claimed = instance.Claim();
        if (claimed == Claimed::Later) {
            if (instance.SendRestoreRequest(kRestoreTimeoutMs, request))
                return 0;
            // Holding the lock without answering: a copy that is stopped or hung, or another
            // program. It is not pushed aside (it may be a copy that comes back), but named.
            const QString holder = instance.LockHolder();
            std::fprintf(stderr,
                         "brikka: %s holds the lock %s but does not answer; the game is not "
                         "started twice\n",
                         holder.isEmpty() ? "another program" : OneLine(holder).c_str(),
                         OneLine(instance.lockName()).c_str());
            return 1;
        }
    }
    // An end without return from main takes the lock and socket along.
    std::atexit(shell::SingleInstance::RemoveFilesAtAbruptEnd);
    if (claimed == Claimed::Unguarded) {
        std::fprintf(stderr, "brikka: %s; a second copy of the game would not be noticed\n",
                     OneLine(directory.isEmpty() ? noDirectory : instance.problem()).c_str());
    }

    engine::TimeOfDayRandom random(SecondsSinceMidnight());
    int cueFolder = -1;
    shell::CuePlayer sound(CueFolder(&cueFolder));
    const shell::Descriptor closeCueFolder(cueFolder);
    scale = FitOntoScreen(scale);
    ui::SetWindowScale(scale);
    ui::MainWindow window(sound, random);
    // Nothing may be added to the window's caption, whatever name this copy gave itself above.
    QGuiApplication::setApplicationDisplayName(window.windowTitle());
    if (x11) {
        window.move(PlaceInView(window, window.pos()));
        shell::x11::SetWindowClass(window.winId(), QByteArrayLiteral(BRIKKA_APP_ID));
    }

    window.show();
    qInstallMessageHandler(nullptr);
    for (const QByteArray& message : std::exchange(gHeldMessages, {})) {
        std::fprintf(stderr, "%s\n", message.constData());
    }
    gDefaultHandler = qInstallMessageHandler(WatchMessage);

    shell::WindowWatch watch(window, x11 ? static_cast<quintptr>(window.winId()) : 0);
    QObject::connect(&instance, &shell::SingleInstance::restoreRequested, &window,
                     [&window, &watch, x11, scale](const shell::RestoreRequest& request) {
                         BringToFront(window, watch, x11, scale, request);
                     });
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
