// SPDX-License-Identifier: MIT
// The local socket between copies of the game: the running copy listens on it, a later copy
// sends its restore request there and ends. The running copy acts on well-formed requests only;
// junk, a flood of clients or one that never speaks does nothing and never holds play up.
#pragma once

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include "shell/restorerequest.h"

class QLocalSocket;

namespace shell {

class RestoreListener final : public QObject {
    Q_OBJECT
  public:
    explicit RestoreListener(QObject* parent = nullptr);
    ~RestoreListener() override;

    // Listens on the socket name, in place of whatever socket file lies there. False when it
    // cannot.
    bool Listen(const QString& name);
    // Stops listening and drops every client; the socket file goes.
    void Close();
    bool isListening() const { return server_.isListening(); }

  signals:
    // A well-formed restore request arrived.
    void restoreRequested(const shell::RestoreRequest& request);

  private:
    void AcceptConnections();

    // Before the server: its clients report their end here while the server goes away.
    QList<QLocalSocket*> clients_;  // connected, request not yet complete
    QLocalServer server_;
};

// From a later copy: sends the request to the copy listening on the socket name, trying again
// until it answers or timeoutMs have passed in all. False when it could not be reached.
bool SendRestoreRequest(const QString& name, int timeoutMs, const RestoreRequest& request);

// Whether some copy listens on the socket name, asked within timeoutMs.
bool Answers(const QString& name, int timeoutMs);

}  // namespace shell
