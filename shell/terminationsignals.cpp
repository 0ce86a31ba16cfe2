// SPDX-License-Identifier: MIT
#include "shell/terminationsignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace shell {

namespace {

// SIGQUIT loses its core dump: the game has nothing in it worth one, and the player who quits
// from the terminal expects the game to end as it does with SIGINT.
constexpr int kEnding[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// [0] is read by the window's thread, [1] written by the handler.
int gPipe[2] = {-1, -1};

void OnSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // Non-blocking: when many signals come at once, the ones that do not fit change nothing.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

void SetHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void IgnoreBrokenPipes() {
    SetHandler(SIGPIPE, SIG_IGN);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipe) != 0)
        return;  // the signals keep their default action: the program ends at once
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Read);
    // Started under nohup: the hang-up stays ignored, as the player asked.
    struct sigaction hangUp {};
    ::sigaction(SIGHUP, nullptr, &hangUp);
    hangUpIgnored_ = hangUp.sa_handler == SIG_IGN;
    for (const int signal : kEnding) {
        if (signal != SIGHUP || !hangUpIgnored_)
            SetHandler(signal, OnSignal);
    }
}

TerminationSignals::~TerminationSignals() {
    if (notifier_ == nullptr)
        return;
    for (const int signal : kEnding) {
        if (signal != SIGHUP || !hangUpIgnored_)
            SetHandler(signal, SIG_DFL);
    }
    delete notifier_;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::Read() {
    char byte = 0;
    while (::read(gPipe[0], &byte, 1) == 1) {
        emit received(static_cast<unsigned char>(byte));
    }
}

}  // namespace shell
