// SPDX-License-Identifier: MIT
// One copy of the game per user. The first copy to take the lock goes on and listens on a local
// socket; a later copy asks it, through that socket, to bring its window back, and ends. Lock and
// socket lie only in a folder that belongs to the user alone, and the running copy keeps them in
// place for as long as it runs.
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <memory>

#include "shell/copylock.h"
#include "shell/restorechannel.h"
#include "shell/restorerequest.h"

class QFileSystemWatcher;

namespace shell {

class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    enum class Claimed {
        First,      // this copy runs the game and listens for later copies
        Later,      // another copy is alive: ask it to restore its window, then end
        Unguarded,  // neither a lock nor the game's name can be had: the game runs without the
                    // one-copy rule
    };

    // folder holds the lock file and the socket; it must belong to the user alone. An empty
    // folder means there is no such place.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's private folder for the lock and the socket (see UserFolder). Empty when there
    // is none; *problem then says why.
    static QString UserDirectory(QString* problem = nullptr);

    // Decides which copy this is. Whatever lies in the lock's place, this copy is the first one
    // unless another copy holds the lock or answers on the socket. Without a private folder the
    // game's name among the system's abstract sockets is both lock and socket: the first copy of
    // this user's to take it runs the game.
    Claimed Claim();
    // Why there is no private folder, after Claim: empty when there is one.
    QString problem() const { return problem_; }
    // Whether the copies find each other by the game's name, for want of a private folder.
    bool byName() const { return byName_; }

    // From a later copy: sends the restore request to the first one, waiting at most timeoutMs
    // in all for its answer. False when the first copy did not answer.
    bool SendRestoreRequest(int timeoutMs, const RestoreRequest& request = {});

    // Who holds the lock, as far as this system tells: "process 1234 (name)", or empty.
    QString LockHolder() const { return lock_->Holder(); }
    // What holds the socket's place after a request that went unanswered: the process that
    // listens there ("process 1234 (name)"), else what lies there ("a folder"); empty when
    // nothing does.
    QString SocketHolder() const;

    // The first copy's lock and socket are removed when the program ends without returning from
    // main (its display went away and the window system ended it): call from an exit handler.
    static void RemoveFilesAtAbruptEnd();

    // The first copy stops counting as the running one: the socket and the lock go, and a copy
    // started from now on runs the game itself. Used once closing has begun.
    void Release();

    QString serverName() const;
    QString lockName() const { return lock_->path(); }

  signals:
    // A well-formed restore request arrived.
    void restoreRequested(const shell::RestoreRequest& request);

  private:
    // The first copy puts its socket and lock back when something removed them, and takes the
    // socket's place back from whatever took it.
    void KeepPlace();
    // The folder stopped being the user's alone: lock and socket go where a copy started now
    // looks for them.
    void MoveToPrivatePlace();
    Claimed ClaimByName();
    void Listen();
    void NoteLock();
    bool SocketIsOurs() const;

    QString folder_;
    QString problem_;
    std::unique_ptr<CopyLock> lock_;
    RestoreListener listener_;
    QFileSystemWatcher* watcher_ = nullptr;
    bool first_ = false;
    bool byName_ = false;
    // The socket file this copy listens on.
    ino_t socketInode_ = 0;
    dev_t socketDevice_ = 0;
    // The process that took the last restore request without answering; 0 when none did.
    qint64 silentListener_ = 0;
};

}  // namespace shell
