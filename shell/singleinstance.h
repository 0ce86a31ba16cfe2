// SPDX-License-Identifier: MIT
// One copy of the game per user. The first copy to take the lock file goes on and listens on a
// local socket; a later copy asks it, through that socket, to bring its window back, and ends.
// Lock and socket lie only in a directory that belongs to the user alone.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include "shell/restorerequest.h"

class QFileSystemWatcher;
class QLocalSocket;

namespace shell {

class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    enum class Claimed {
        First,      // this copy runs the game and listens for later copies
        Later,      // another copy is alive: ask it to restore its window, then end
        Unguarded,  // no lock can be had here: the game runs without the one-copy rule
    };

    // directory holds the lock file and the socket; it must belong to the user alone. An empty
    // directory means there is no such place.
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's private directory: $XDG_RUNTIME_DIR when it is the user's alone, else
    // brikka-<uid> in the temporary directory, made when missing. Empty when neither is private;
    // *problem then says why.
    static QString UserDirectory(QString* problem = nullptr);

    // A real directory (not a link) owned by this user, with no access for anybody else.
    static bool IsPrivate(const QString& path);

    // Decides which copy this is. Whatever lies in the lock's place, this copy is the first one
    // unless another copy holds the lock or answers on the socket. A broken lock (unreadable,
    // empty, a directory, a link) that no copy answers for is removed.
    Claimed Claim();

    // Why Claim answered Unguarded.
    QString problem() const { return problem_; }

    // From a later copy: sends the restore request to the first one, waiting at most timeoutMs
    // in all. False when the first copy could not be reached.
    bool SendRestoreRequest(int timeoutMs, const RestoreRequest& request = {});

    // Who holds the lock, as far as this system tells: "process 1234 (name)", or empty.
    QString LockHolder() const;

    // The first copy's lock and socket are removed when the program ends without returning from
    // main (its display went away and the window system ended it): call from an exit handler.
    static void RemoveFilesAtAbruptEnd();

    // The first copy stops counting as the running one: the socket and the lock go, and a copy
    // started from now on runs the game itself. Used once closing has begun.
    void Release();

    QString serverName() const;
    QString lockName() const;

  signals:
    // A well-formed restore request arrived.
    void restoreRequested(const shell::RestoreRequest& request);

  private:
    enum class Settled { Held, Answered, Young, Removed, Stuck };
    // Looks at what holds the lock's place when the lock could not be taken, and removes it when
    // no copy needs it. spareYoung: a file made a moment ago is left for now.
    Settled SettleLockPlace(bool spareYoung);
    void AcceptConnections();
    // The first copy puts its socket and lock back when something removed them.
    void KeepPlace();
    void Listen();
    void NoteLock();

    QString directory_;
    QString problem_;
    QLockFile lock_;
    // Before the server: its clients report their end here while the server goes away.
    QList<QLocalSocket*> clients_;  // connected, request not yet complete
    QLocalServer server_;
    QFileSystemWatcher* watcher_ = nullptr;
    bool first_ = false;
};

}  // namespace shell
