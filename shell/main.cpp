// SPDX-License-Identifier: MIT
// Brikka from start to end: the process made safe, the window system chosen, one copy at a time,
// the window shown with its greeting, and the end through the window, a signal or the display.
#include <QApplication>
#include <QFileInfo>
#include <QTime>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/random.h"
#include "shell/activation.h"
#include "shell/latesound.h"
#include "shell/messages.h"
#include "shell/placement.h"
#include "shell/privatefolder.h"
#include "shell/singleinstance.h"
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

float SecondsSinceMidnight() {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

// The running copy: the window is made, greets the player as it first shows, and the game runs
// until the window closes, a signal comes or the window is gone. What the window's first picture
// does not need waits for it.
int RunTheGame(QApplication& app, shell::SingleInstance& instance,
               shell::TerminationSignals& termination, shell::WindowSystem windowSystem,
               double scale) {
    engine::TimeOfDayRandom random(SecondsSinceMidnight());
    shell::LateSound sound;
    scale = shell::FitOntoScreen(scale);
    ui::MainWindow window(sound, random, scale);
    shell::StepDone("window");
    // Nothing may be added to the window's caption, whatever name this copy gave itself before.
    QGuiApplication::setApplicationDisplayName(window.windowTitle());
    const bool x11 = windowSystem == shell::WindowSystem::X11;
    if (x11) {
        window.move(shell::PlaceInView(window, window.pos()));
        shell::x11::SetWindowClass(window.winId(), QByteArrayLiteral(BRIKKA_APP_ID));
    }
    window.show();
    shell::StepDone("show");
    shell::ReleaseHeldMessages();

    shell::WindowWatch watch(window, x11 ? static_cast<quintptr>(window.winId()) : 0);
    QObject::connect(&watch, &shell::WindowWatch::firstFrame, &window, [&sound] {
        shell::StepDone("frame");
        sound.Start();
        // What the start needed for a moment, the cue files' bytes among it, goes back to the
        // system.
        malloc_trim(0);
        shell::StepDone("sound");
    });
    QObject::connect(&instance, &shell::SingleInstance::restoreRequested, &window,
                     [&window, &watch, windowSystem, scale](const shell::RestoreRequest& request) {
                         shell::BringToFront(window, watch, windowSystem, scale, request);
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
    const shell::WindowSystem windowSystem = shell::RunningWindowSystem();
    // From here on SIGTERM, SIGINT, SIGHUP and the other signals that would end the program end
    // the game through its event loop.
    shell::TerminationSignals termination;
    shell::StepDone("qt");

    shell::SingleInstance instance;
    const shell::SingleInstance::Decision decision =
        instance.Start(launch, windowSystem, termination);
    if (!decision.runTheGame)
        return decision.status;
    shell::StepDone("onecopy");
    return RunTheGame(app, instance, termination, windowSystem, scale);
}
