// SPDX-License-Identifier: MIT
// One copy of the game per user. The first copy to take the lock goes on and listens on a local
// socket; a later copy asks it, through that socket, to bring its window back, and ends. Lock and
// socket lie only in a folder that belongs to the user alone, and the running copy keeps them in
// place for as long as it runs. Start settles all of it at once; the rest is its parts, for the
// tests.
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/activation.h"
#include "shell/copylock.h"
#include "shell/restorechannel.h"
#include "shell/restorerequest.h"
#include "shell/windowsystem.h"

class QFileSystemWatcher;

namespace shell {

class TerminationSignals;

class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    enum class Claimed {
        First,      // this copy runs the game and listens for later copies
        Later,      // another copy is alive: ask it to restore its window, then end
        Unguarded,  // neither a lock nor the game's name can be had: the game runs without the
                    // one-copy rule
    };

    // What Start decided.
    struct Decision {
        bool runTheGame = true;
        int status = 0;  // else the status to end with; what there was to say is said
    };

    // Lock and socket in the user's private folder (see UserFolder).
    SingleInstance();
    // folder holds the lock file and the socket; it must belong to the user alone. An empty
    // folder means there is no such place.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides, once, whether this copy runs the game. A later copy hands over to the running one
    // what it was started with (launch, on the window system the game uses), trying again should
    // the running one be just starting or just closing, and ends; a signal that ends the program
    // ends it meanwhile too. A copy that runs the game without the usual guard says why. Whoever
    // runs the game has its lock and socket removed at an abrupt end too.
    Decision Start(const LaunchContext& launch, WindowSystem windowSystem,
                   const TerminationSignals& termination);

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

    // What holds the socket's place after a request that went unanswered: the process that
    // listens there ("process 1234 (name)"), else what lies there ("a folder"); empty when
    // nothing does.
    QString SocketHolder() const;

    // The first copy stops counting as the running one: the socket and the lock go, and a copy
    // started from now on runs the game itself. Used once closing has begun.
    void Release();

    QString serverName() const;
    QString lockName() const { return lock_->path(); }

  signals:
    // A well-formed restore request arrived.
    void restoreRequested(const shell::RestoreRequest& request);

  private:
    // From a later copy, after Claim: the restore request, and one more look should nobody
    // answer. The status to end with; nothing when this copy is to run the game after all
    // (claimed then says how).
    std::optional<int> HandOver(const LaunchContext& launch, WindowSystem windowSystem,
                                const TerminationSignals& termination, Claimed& claimed);
    // The line a later copy ends with when no copy of the game answered.
    std::string NobodyAnswers() const;
    // Why the one-copy rule is not kept as usual, when it is not.
    void SayWhy(Claimed claimed) const;
    // The first copy's lock and socket are removed when the program ends without returning from
    // main.
    static void RemoveFilesAtAbruptEnd();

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
