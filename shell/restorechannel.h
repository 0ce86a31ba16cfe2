// SPDX-License-Identifier: MIT
// The local socket between copies of the game, a plain Unix stream socket: the running copy
// listens on it, a later copy sends its restore request there and ends. The running copy acts on
// well-formed requests only; junk, a flood of clients or one that never speaks does nothing and
// never holds play up. It answers each well-formed request with one fixed line: only that answer
// tells a later copy that the game, and not some other program listening in its place, has the
// request.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <optional>

#include "shell/restorerequest.h"

class QSocketNotifier;

namespace shell {

class RestoreListener final : public QObject {
    Q_OBJECT
  public:
    explicit RestoreListener(QObject* parent = nullptr);
    ~RestoreListener() override;

    // Listens on the socket name, in place of whatever lies there: the name must be in a folder
    // of the user's alone (see MakeRoom), or an abstract name ("@name"), where only this user's
    // clients are heard. False when it cannot (an abstract name another program has).
    bool Listen(const QString& name);
    // Stops listening and drops every client; the socket file it made goes.
    void Close();
    bool isListening() const { return server_ >= 0; }

  signals:
    // A well-formed restore request arrived. It is carried out once its sender, answered, hangs
    // up (or is dropped): the answer never waits for the window system, and a sender that waits
    // for it is never overtaken by what the request sets off.
    void restoreRequested(const shell::RestoreRequest& request);

  private:
    struct Client {
        quint64 id = 0;
        int socket = -1;
        QSocketNotifier* readable = nullptr;
        QByteArray received;
        std::optional<RestoreRequest> request;  // answered, to be carried out at the end
    };

    // Stops listening; the clients stay.
    void StopListening();
    void AcceptConnections();
    void Receive(quint64 id);
    // The client goes; an answered request is carried out.
    void End(quint64 id);

    QList<Client> clients_;  // the oldest first
    quint64 lastId_ = 0;
    int server_ = -1;
    QSocketNotifier* accepting_ = nullptr;
    bool abstract_ = false;
    // The socket file this listener made, to be removed when it stops, if it is still that one.
    QByteArray path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Socket names are paths, or abstract names: "@" and the name, reachable by every user of the
// system, where only a peer of this user's counts.

// From a later copy: sends the request to the copy listening on the socket name and waits for
// its answer, trying again until it answers or timeoutMs have passed in all. The event loop runs
// meanwhile. False when no copy of the game answered; *listener is then the process that took the
// request without answering, 0 when none did.
bool SendRestoreRequest(const QString& name, int timeoutMs, const RestoreRequest& request,
                        qint64* listener = nullptr);

// What lies at a path, in a few words ("a folder", "a file", ...); empty when nothing does.
QString WhatLiesAt(const QString& path);

// Clears the place of the socket's name: a socket, pipe, link (never its target), empty file or
// empty folder there is removed; a file or folder with something in it is renamed aside within
// the same folder. Only for a name in a folder of the user's alone, where whatever lies was put by
// this user.
void MakeRoom(const QString& name);

// Whether some copy listens on the socket name, asked within timeoutMs.
bool Answers(const QString& name, int timeoutMs);

}  // namespace shell
