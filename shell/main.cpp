// SPDX-License-Identifier: MIT
// Brikka from start to end: the process made safe, the window system chosen, one copy at a time,
// the window shown with its greeting, and the end through the window, a signal or the display.
#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTime>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/random.h"
#include "shell/activation.h"
#include "shell/descriptor.h"
#include "shell/messages.h"
#include "shell/placement.h"
#include "shell/privatefolder.h"
#include "shell/singleinstance.h"
#include "shell/sound/cueplayer.h"
#include "shell/sound/soundsettings.h"
#include "shell/standardstreams.h"
#include "shell/startsteps.h"
#include "shell/terminationsignals.h"
#include "shell/windowsystem.h"
#include "shell/windowwatch.h"
#include "ui/mainwindow.h"

#ifndef BRIKKA_APP_ID
#error "BRIKKA_APP_ID names the game to the desktop"
#endif

namespace {

using Claimed = shell::SingleInstance::Claimed;

// How long a later copy tries to reach the first one before it gives up.
constexpr int kRestoreTimeoutMs = 1500;

// The libraries below the game use only folders of the user's alone, start nothing the game does
// not need and read no settings that would hold them for ever.
void KeepLibrariesPrivate() {
    // A runtime folder that is not the user's alone is used by nothing: the libraries would
    // otherwise make one, relative to the current folder if need be.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") &&
        !shell::IsPrivateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"))) {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    // The game needs no session bus. Without an address the D-Bus library would start one,
    // seconds before the window shows and left running after the game: none is looked for.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // A sound settings file that would hold the sound thread for ever is not read.
    if (const std::string bad = sound::SetAsideBadSoundSettings(); !bad.empty()) {
        std::fprintf(stderr,
                     "brikka: %s is not a regular file of a sane size; the sound library's own "
                     "settings are used instead\n",
                     shell::OneLine(QString::fromLocal8Bit(bad)).c_str());
    }
}

// Qt keeps its text in UTF-8, and in the plain C locale switches the character set to C.UTF-8 by
// itself, with a warning on every start (Qt 6.8). The same switch made quietly beforehand: only
// where no locale was chosen, and only the character set.
void UseUtf8Characters() {
    const char* chosen = std::setlocale(LC_CTYPE, "");
    const std::string name = chosen != nullptr ? chosen : "";
    std::setlocale(LC_CTYPE, "C");
    if (name != "C" && name != "POSIX")
        return;
    const char* all = std::getenv("LC_ALL");
    setenv(all != nullptr && *all != '\0' ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
}

void NameTheGame() {
    QCoreApplication::setApplicationName(QStringLiteral("Brikka"));
    // The Wayland app id; the X11 window class is set with the window. Both name the desktop
    // entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRIKKA_APP_ID));
}

// The line a later copy ends with when no copy of the game answered: what holds the lock and
// what holds the socket's place, as far as this system tells.
std::string NobodyAnswers(const shell::SingleInstance& instance) {
    const QString lock = instance.LockHolder();
    const QString socket = instance.SocketHolder();
    const QString lockPart =
        QStringLiteral("%1 holds the lock %2")
            .arg(lock.isEmpty() ? QStringLiteral("another program") : lock, instance.lockName());
    QString line;
    if (socket.isEmpty())
        line = lockPart + QStringLiteral(" but does not answer");
    else if (!lock.isEmpty() && socket.startsWith(lock + QStringLiteral(" listens on ")))
        line = lockPart + QStringLiteral(" and ") + socket.mid(lock.size() + 1) +
               QStringLiteral(" but does not answer");
    else if (lock.isEmpty())
        line = socket + QStringLiteral(" but no copy of the game answers there");
    else
        line = lockPart + QStringLiteral(" and ") + socket +
               QStringLiteral(", but no copy of the game answers");
    return "brikka: " + shell::OneLine(line) + "; the game is not started twice\n";
}

// A later copy asks the running one to bring its window forward, passing on what it was started
// with, and counts it done only once the running copy answers. Returns the status to end with;
// nothing when the running copy went away meanwhile and this copy is to run the game after all
// (claimed then says how).
std::optional<int> HandOver(shell::SingleInstance& instance, const shell::LaunchContext& launch,
                            bool x11, shell::TerminationSignals& termination, Claimed& claimed) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("... duplicate instance."));
    // The event loop runs while the answer is awaited: a signal that ends the program then ends
    // this copy, whatever the answer.
    bool ended = false;
    const QMetaObject::Connection ending = QObject::connect(
        &termination, &shell::TerminationSignals::received, [&ended] { ended = true; });
    const auto disconnect = qScopeGuard([&ending] { QObject::disconnect(ending); });
    shell::RestoreRequest request{x11 ? shell::x11::FreshTime() : 0, launch.startupId,
                                  launch.activationToken};
    // Started without a token on Wayland: one asked of the compositor lets the window at least
    // ask for attention.
    if (!x11 && launch.activationToken.isEmpty() && launch.startupId.isEmpty())
        request.activationToken = shell::wayland::RequestToken(BRIKKA_APP_ID);
    const bool sent = instance.SendRestoreRequest(kRestoreTimeoutMs, request);
    if (x11)
        shell::x11::EndStartupFeedback(launch.startupId);
    if (sent || ended)
        return 0;
    // The running copy may have begun to close just then, letting go of the lock a moment after
    // its socket, or be taking its socket's place back from another program: one more look.
    claimed = instance.Claim();
    if (claimed != Claimed::Later)
        return std::nullopt;
    if (instance.SendRestoreRequest(kRestoreTimeoutMs, request) || ended)
        return 0;
    // Holding the lock or the socket's place without answering: a copy that is stopped or hung,
    // or another program. It is not pushed aside (it may be a copy that comes back), but named.
    std::fputs(NobodyAnswers(instance).c_str(), stderr);
    return 1;
}

float SecondsSinceMidnight() {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

// The running copy: the window is made, greets the player as it first shows, and the game runs
// until the window closes, a signal comes or the window is gone.
int RunTheGame(QApplication& app, shell::SingleInstance& instance,
               shell::TerminationSignals& termination, bool x11, double scale) {
    engine::TimeOfDayRandom random(SecondsSinceMidnight());
    int cueFolder = -1;
    sound::CuePlayer cues(sound::CueFolder(&cueFolder));
    const shell::Descriptor closeCueFolder(cueFolder);
    shell::StepDone("sound");
    scale = shell::FitOntoScreen(scale);
    ui::SetWindowScale(scale);
    ui::MainWindow window(cues, random);
    shell::StepDone("window");
    // Nothing may be added to the window's caption, whatever name this copy gave itself before.
    QGuiApplication::setApplicationDisplayName(window.windowTitle());
    if (x11) {
        window.move(shell::PlaceInView(window, window.pos()));
        shell::x11::SetWindowClass(window.winId(), QByteArrayLiteral(BRIKKA_APP_ID));
    }
    window.show();
    shell::StepDone("show");
    shell::ReleaseHeldMessages();

    shell::WindowWatch watch(window, x11 ? static_cast<quintptr>(window.winId()) : 0);
    QObject::connect(&watch, &shell::WindowWatch::firstFrame, [] { shell::StepDone("frame"); });
    QObject::connect(&instance, &shell::SingleInstance::restoreRequested, &window,
                     [&window, &watch, x11, scale](const shell::RestoreRequest& request) {
                         shell::BringToFront(window, watch, x11, scale, request);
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

}  // namespace

int main(int argc, char** argv) {
    shell::StepDone("main");
    // Nothing the program writes may land in a socket or display connection that took the
    // number of a closed stdin, stdout or stderr; a closed stderr must not end the game.
    shell::OpenStandardDescriptors();
    shell::IgnoreBrokenPipes();
    // Nor may a stderr that nobody reads stop the game.
    shell::ForwardStandardError();
    const shell::LaunchContext launch = shell::LaunchContext::Read();
    if (const std::string failure = shell::ChooseWindowSystem(); !failure.empty()) {
        std::fputs(failure.c_str(), stderr);
        return 1;
    }
    const double scale = shell::SettleScale();
    KeepLibrariesPrivate();
    UseUtf8Characters();
    shell::StepDone("windowsystem");

    // Without a runtime folder of the user's Qt makes one of its own; one made for this copy goes
    // again at the end.
    const QFileInfo qtsFolder(shell::QtsOwnRuntimeFolder());
    const bool qtsFolderThere = qtsFolder.exists() || qtsFolder.isSymLink();
    shell::HoldMessagesWhileOpening();
    QApplication app(argc, argv);
    if (!qtsFolderThere)
        shell::RemoveAtEnd(qtsFolder.filePath());
    NameTheGame();
    const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    // From here on SIGTERM, SIGINT, SIGHUP and the other signals that would end the program end
    // the game through its event loop.
    shell::TerminationSignals termination;
    shell::StepDone("qt");

    QString noFolder;
    const QString folder = shell::SingleInstance::UserDirectory(&noFolder);
    shell::SingleInstance instance(folder);
    Claimed claimed = instance.Claim();
    if (claimed == Claimed::Later) {
        if (const std::optional<int> status = HandOver(instance, launch, x11, termination, claimed))
            return *status;
    }
    if (claimed == Claimed::Unguarded || instance.byName()) {
        const std::string why = shell::OneLine(folder.isEmpty() ? noFolder : instance.problem());
        const std::string name = shell::OneLine(instance.serverName());
        if (claimed != Claimed::Unguarded)
            std::fprintf(stderr, "brikka: %s; copies of the game find each other by its name %s\n",
                         why.c_str(), name.c_str());
        else if (instance.byName())
            std::fprintf(stderr,
                         "brikka: %s, and another user's program has the game's name %s; a second "
                         "copy of the game would not be noticed\n",
                         why.c_str(), name.c_str());
        else
            std::fprintf(stderr, "brikka: %s; a second copy of the game would not be noticed\n",
                         why.c_str());
    }
    // An end without return from main takes the lock and socket along.
    std::atexit(shell::SingleInstance::RemoveFilesAtAbruptEnd);
    shell::StepDone("onecopy");
    return RunTheGame(app, instance, termination, x11, scale);
}
