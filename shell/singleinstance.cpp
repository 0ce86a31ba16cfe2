// SPDX-License-Identifier: MIT
#include "shell/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QScopeGuard>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "shell/abruptend.h"
#include "shell/privatefolder.h"
#include "shell/terminationsignals.h"

namespace shell {

namespace {

// How long a copy that finds the lock's place taken waits for a live copy to answer.
constexpr int kAnswerTimeoutMs = 1000;
// How long a later copy tries to reach the first one before it gives up.
constexpr int kRestoreTimeoutMs = 1500;

const QString kLockFile = QStringLiteral("brikka.lock");
const QString kSocketFile = QStringLiteral("brikka.socket");

// What the first copy must remove should the program end without returning from main. Plain
// bytes, read by an exit handler after Qt may be gone.
struct Leftovers {
    char socket[sizeof(sockaddr_un::sun_path)] = {};
    char lock[4096] = {};
    ino_t lockInode = 0;
    dev_t lockDevice = 0;
};
Leftovers gLeftovers;

std::unique_ptr<CopyLock> LockIn(const QString& folder) {
    return std::make_unique<CopyLock>(folder.isEmpty() ? QString()
                                                       : QDir(folder).filePath(kLockFile));
}

void Remember(char* into, std::size_t size, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (static_cast<std::size_t>(bytes.size()) < size)
        std::memcpy(into, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
}

}  // namespace

SingleInstance::SingleInstance() : SingleInstance(QString()) {
    folder_ = UserFolder(kSocketFile, &problem_);
    lock_ = LockIn(folder_);
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder), lock_(LockIn(folder)) {
    connect(&listener_, &RestoreListener::restoreRequested, this,
            &SingleInstance::restoreRequested);
}

SingleInstance::~SingleInstance() {
    if (first_)
        Release();
}

SingleInstance::Decision SingleInstance::Start(const LaunchContext& launch,
                                               WindowSystem windowSystem,
                                               const TerminationSignals& termination) {
    Claimed claimed = Claim();
    if (claimed == Claimed::Later) {
        if (const std::optional<int> status =
                HandOver(launch, windowSystem, termination, claimed)) {
            return Decision{false, *status};
        }
    }
    SayWhy(claimed);
    RemoveAtAbruptEnd(RemoveFilesAtAbruptEnd);
    return Decision{};
}

std::optional<int> SingleInstance::HandOver(const LaunchContext& launch, WindowSystem windowSystem,
                                            const TerminationSignals& termination,
                                            Claimed& claimed) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("... duplicate instance."));
    // The event loop runs while the answer is awaited: a signal that ends the program then ends
    // this copy, whatever the answer.
    bool ended = false;
    const QMetaObject::Connection ending =
        connect(&termination, &TerminationSignals::received, this, [&ended] { ended = true; });
    const auto disconnect = qScopeGuard([&ending] { QObject::disconnect(ending); });
    const bool x11 = windowSystem == WindowSystem::X11;
    RestoreRequest request{x11 ? x11::FreshTime() : 0, launch.startupId, launch.activationToken};
    // Started without a token on Wayland: one asked of the compositor lets the window at least
    // ask for attention.
    if (!x11 && launch.activationToken.isEmpty() && launch.startupId.isEmpty())
        request.activationToken =
            wayland::RequestToken(QGuiApplication::desktopFileName().toUtf8());
    const bool sent = SendRestoreRequest(kRestoreTimeoutMs, request);
    if (x11)
        x11::EndStartupFeedback(launch.startupId);
    if (sent || ended)
        return 0;
    // The running copy may have begun to close just then, letting go of the lock a moment after
    // its socket, or be taking its socket's place back from another program: one more look.
    claimed = Claim();
    if (claimed != Claimed::Later)
        return std::nullopt;
    if (SendRestoreRequest(kRestoreTimeoutMs, request) || ended)
        return 0;
    // Holding the lock or the socket's place without answering: a copy that is stopped or hung,
    // or another program. It is not pushed aside (it may be a copy that comes back), but named.
    std::fputs(NobodyAnswers().c_str(), stderr);
    return 1;
}

// What holds the lock and what holds the socket's place, as far as this system tells.
std::string SingleInstance::NobodyAnswers() const {
    const QString lock = lock_->Holder();
    const QString socket = SocketHolder();
    const QString lockPart =
        QStringLiteral("%1 holds the lock %2")
            .arg(lock.isEmpty() ? QStringLiteral("another program") : lock, lockName());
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
    return "brikka: " + OneLine(line) + "; the game is not started twice\n";
}

void SingleInstance::SayWhy(Claimed claimed) const {
    if (claimed != Claimed::Unguarded && !byName_)
        return;
    const std::string why = OneLine(problem_);
    const std::string name = OneLine(serverName());
    if (claimed != Claimed::Unguarded)
        std::fprintf(stderr, "brikka: %s; copies of the game find each other by its name %s\n",
                     why.c_str(), name.c_str());
    else if (byName_)
        std::fprintf(stderr,
                     "brikka: %s, and another user's program has the game's name %s; a second "
                     "copy of the game would not be noticed\n",
                     why.c_str(), name.c_str());
    else
        std::fprintf(stderr, "brikka: %s; a second copy of the game would not be noticed\n",
                     why.c_str());
}

QString SingleInstance::serverName() const {
    if (byName_)
        return QStringLiteral("@brikka-%1").arg(static_cast<qulonglong>(::geteuid()));
    return QDir(folder_).filePath(kSocketFile);
}

SingleInstance::Claimed SingleInstance::Claim() {
    // A copy that just ended removes the folder it made once it is empty: made again, it is this
    // copy's.
    auto madeAgain = [this] {
        return !folder_.isEmpty() && !QFileInfo::exists(folder_) &&
               UserFolder(kSocketFile) == folder_;
    };
    if (!IsPrivateFolder(folder_) && !madeAgain()) {
        // Without a folder at all, the user's folder said why already.
        if (!folder_.isEmpty())
            problem_ = QStringLiteral("%1 is not a directory of this user's alone").arg(folder_);
        else if (problem_.isEmpty())
            problem_ = QStringLiteral("there is no private directory for the lock");
        return ClaimByName();
    }
    const QString socket = serverName();
    CopyLock::Taken taken = lock_->Take([&socket] { return Answers(socket, kAnswerTimeoutMs); });
    if (taken == CopyLock::Taken::Unusable && madeAgain()) {
        taken = lock_->Take([&socket] { return Answers(socket, kAnswerTimeoutMs); });
    }
    switch (taken) {
        case CopyLock::Taken::Elsewhere:
            return Claimed::Later;
        case CopyLock::Taken::Unusable:
            problem_ = lock_->why();
            return Claimed::Unguarded;
        case CopyLock::Taken::Yes:
            break;
    }
    // Any socket file left here belongs to a copy that is gone.
    first_ = true;
    NoteLock();
    Listen();
    // A temporary-file cleaner may remove lock and socket under a copy that runs for days: they
    // are put back as soon as they go.
    watcher_ = new QFileSystemWatcher(QStringList{folder_}, this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::KeepPlace);
    return Claimed::First;
}

SingleInstance::Claimed SingleInstance::ClaimByName() {
    byName_ = true;
    if (listener_.Listen(serverName())) {
        first_ = true;
        return Claimed::First;
    }
    // Taken: by a copy of this user's, which then answers, or by another user's program.
    if (Answers(serverName(), kAnswerTimeoutMs))
        return Claimed::Later;
    return Claimed::Unguarded;
}

void SingleInstance::NoteLock() {
    struct stat info {};
    if (::lstat(QFile::encodeName(lockName()).constData(), &info) == 0) {
        gLeftovers.lockInode = info.st_ino;
        gLeftovers.lockDevice = info.st_dev;
    }
    Remember(gLeftovers.lock, sizeof gLeftovers.lock, lockName());
}

void SingleInstance::Listen() {
    // Without a socket the game still runs; later copies then just end.
    if (!listener_.Listen(serverName()))
        return;
    Remember(gLeftovers.socket, sizeof gLeftovers.socket, serverName());
    struct stat info {};
    if (::lstat(QFile::encodeName(serverName()).constData(), &info) == 0) {
        socketInode_ = info.st_ino;
        socketDevice_ = info.st_dev;
    }
}

bool SingleInstance::SocketIsOurs() const {
    struct stat info {};
    return ::lstat(QFile::encodeName(serverName()).constData(), &info) == 0 &&
           S_ISSOCK(info.st_mode) && info.st_ino == socketInode_ && info.st_dev == socketDevice_;
}

void SingleInstance::KeepPlace() {
    if (!first_)
        return;
    // A folder that others may now read or write is no longer trusted: a copy started now looks
    // elsewhere, and finds this one there.
    const QFileInfo there(folder_);
    if (!IsPrivateFolder(folder_) && (there.exists() || there.isSymLink())) {
        MoveToPrivatePlace();
        return;
    }
    // The folder itself may have gone too: it is made again, private from the start.
    if (!IsPrivateFolder(folder_)) {
        ::mkdir(QFile::encodeName(folder_).constData(), 0700);
        if (!IsPrivateFolder(folder_))
            return;
        watcher_->addPath(folder_);
    }
    // Another program's socket, a file or a folder in the socket's place would answer later
    // copies in this copy's stead, or not at all.
    if (!SocketIsOurs() || !listener_.isListening())
        Listen();
    if (lock_->TakeAgainIfGone())
        NoteLock();
}

void SingleInstance::MoveToPrivatePlace() {
    const QString moved = UserFolder(kSocketFile);
    if (moved.isEmpty() || moved == folder_)
        return;  // nowhere better: the game goes on where it is
    listener_.Close();
    lock_->LetGo();
    watcher_->removePath(folder_);
    folder_ = moved;
    lock_ = LockIn(folder_);
    const QString socket = serverName();
    if (lock_->Take([&socket] { return Answers(socket, kAnswerTimeoutMs); }) !=
        CopyLock::Taken::Yes) {
        // A copy started in the moment between: both run on, and this one says so.
        std::fprintf(stderr,
                     "brikka: the folder of the game's lock stopped being private, and "
                     "another copy already runs in %s\n",
                     OneLine(folder_).c_str());
        first_ = false;
        gLeftovers = Leftovers{};
        return;
    }
    NoteLock();
    Listen();
    watcher_->addPath(folder_);
}

void SingleInstance::RemoveFilesAtAbruptEnd() {
    if (gLeftovers.socket[0] != '\0')
        ::unlink(gLeftovers.socket);
    struct stat info {};
    if (gLeftovers.lock[0] != '\0' && ::lstat(gLeftovers.lock, &info) == 0 &&
        info.st_ino == gLeftovers.lockInode && info.st_dev == gLeftovers.lockDevice) {
        ::unlink(gLeftovers.lock);
    }
    gLeftovers = Leftovers{};
}

bool SingleInstance::SendRestoreRequest(int timeoutMs, const RestoreRequest& request) {
    return shell::SendRestoreRequest(serverName(), timeoutMs, request, &silentListener_);
}

QString SingleInstance::SocketHolder() const {
    if (silentListener_ > 0)
        return QStringLiteral("%1 listens on %2").arg(NameOfProcess(silentListener_), serverName());
    const QString what = WhatLiesAt(serverName());
    return what.isEmpty() ? QString() : QStringLiteral("%1 lies at %2").arg(what, serverName());
}

void SingleInstance::Release() {
    first_ = false;
    delete watcher_;
    watcher_ = nullptr;
    // The socket goes first: a copy that finds the lock free must not find the old server.
    listener_.Close();
    lock_->LetGo();
    gLeftovers = Leftovers{};
}

}  // namespace shell
