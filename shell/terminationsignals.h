// SPDX-License-Identifier: MIT
// The signals that end a program from outside, SIGTERM, SIGINT and SIGHUP (the terminal it was
// started from has closed), and those whose default is to end it though the game has no use for
// them (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM), become an ordinary event of the window's thread, so
// that the game ends as cleanly as through Exit, its files removed. SIGPIPE is ignored: a closed
// stderr or a client that went away must never end the game.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace shell {

// Call first thing in main, before anything is written anywhere.
void IgnoreBrokenPipes();

class TerminationSignals final : public QObject {
    Q_OBJECT
  public:
    // One at a time: it owns the handlers of these signals while it lives.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    void received(int signal);

  private:
    void Read();

    QSocketNotifier* notifier_ = nullptr;
    bool hangUpIgnored_ = false;
};

}  // namespace shell
