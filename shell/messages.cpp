// SPDX-License-Identifier: MIT
#include "shell/messages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "shell/abruptend.h"
#include "shell/standardstreams.h"
#include "shell/windowsystem.h"

namespace shell {

namespace {

// Messages logged while the window system opens, formatted in order and written out by
// ReleaseHeldMessages.
QList<QByteArray> gHeldMessages;
// Set by ReleaseHeldMessages to Qt's default handler; WatchMessage hands every message on to it.
QtMessageHandler gDefaultHandler = nullptr;

std::string DisplayFailure() {
    // With DISPLAY empty, the failure names the Wayland display instead.
    const char* name = qEnvironmentVariableIsEmpty("DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY";
    return "brikka: cannot open a window on the display \"" + OneLine(qEnvironmentVariable(name)) +
           "\"\n";
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A fatal message while opening means the display could not be opened. The held messages are
    // dropped and a single line is written instead. _Exit skips exit handlers and destructors, so
    // standard error is flushed by hand first.
    if (type == QtFatalMsg) {
        RemoveNow();
        std::fputs(DisplayFailure().c_str(), stderr);
        std::fflush(stderr);
        FlushStandardError();
        std::_Exit(1);
    }
    gHeldMessages.append(qFormatLogMessage(type, context, message).toLocal8Bit());
}

// The window system ends the program by itself when its display or compositor goes away, saying
// so first.
void WatchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg || message.contains(QStringLiteral("connection broke")) ||
        message.contains(QStringLiteral("connection experienced a fatal error"))) {
        RemoveNow();
    }
    gDefaultHandler(type, context, message);
    // Qt aborts after a fatal message, without ending through exit().
    if (type == QtFatalMsg)
        FlushStandardError();
}

}  // namespace

void HoldMessagesWhileOpening() {
    qInstallMessageHandler(HoldMessage);
}

void ReleaseHeldMessages() {
    // Restoring the default first makes the install below return Qt's own handler rather than
    // HoldMessage.
    qInstallMessageHandler(nullptr);
    // The list is emptied as it is written.
    for (const QByteArray& message : std::exchange(gHeldMessages, {})) {
        std::fprintf(stderr, "%s\n", message.constData());
    }
    gDefaultHandler = qInstallMessageHandler(WatchMessage);
}

}  // namespace shell
