// SPDX-License-Identifier: MIT
#include "shell/singleinstance.h"
#include "shell/descriptor.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace shell {

namespace {

// Every request begins so.
const QByteArray kRequestStart = QByteArrayLiteral("BRIKKA RESTORE ");
// A client that has not sent the whole request by then is dropped.
constexpr int kClientTimeoutMs = 2000;
// A real later copy is one client that speaks at once; more than this at once is a flood.
constexpr int kMaxClients = 16;
// How long a copy that finds a broken lock waits for a live copy to answer on the socket.
constexpr int kAnswerTimeoutMs = 1000;
// How long a copy waits for its turn to look at the lock's place while another copy does.
constexpr int kSettleTurnMs = 3000;
// A broken lock is removed, then the lock is tried again; another copy may win each time.
constexpr int kClaimRounds = 3;
// A copy that has just made its lock file holds it a moment later: a file this young is left
// alone for a while, whatever it holds.
constexpr qint64 kYoungLockMs = 2000;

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

void Remember(char* into, std::size_t size, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (static_cast<std::size_t>(bytes.size()) < size)
        std::memcpy(into, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
}

void Drop(QLocalSocket* client) {
    client->abort();
    client->deleteLater();
}

// The socket's full name must fit the system's address of a local socket.
bool SocketFits(const QString& directory) {
    return QFile::encodeName(QDir(directory).filePath(kSocketFile)).size() <
           static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

// Whether some copy listens on the socket.
bool Answers(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool connected = socket.waitForConnected(kAnswerTimeoutMs);
    socket.abort();
    return connected;
}

bool SomethingButAFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

qint64 AgeMs(const struct stat& info) {
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    return modified.msecsTo(QDateTime::currentDateTimeUtc());
}

}  // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent),
      directory_(directory),
      lock_(directory.isEmpty() ? QString() : QDir(directory).filePath(kLockFile)) {
    // A lock is stale only when its holder is gone; the first copy may run for days.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
}

SingleInstance::~SingleInstance() {
    if (first_)
        Release();
}

bool SingleInstance::IsPrivate(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString SingleInstance::UserDirectory(QString* problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivate(runtime) && SocketFits(runtime))
        return QDir::cleanPath(runtime);

    QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp))
        temp = QStringLiteral("/tmp");
    const QString own =
        QDir(temp).filePath(QStringLiteral("brikka-%1").arg(static_cast<qulonglong>(::geteuid())));
    // Made private from the start. One that exists already is used only if it is ours alone:
    // anybody may have made it first.
    const int made = ::mkdir(QFile::encodeName(own).constData(), 0700);
    const int error = errno;
    if (IsPrivate(own) && SocketFits(own))
        return own;
    if (problem != nullptr) {
        // A folder that cannot be made (read-only, full) is named with the system's reason.
        *problem = made != 0 && error != EEXIST
                       ? QStringLiteral("%1 cannot be made: %2")
                             .arg(own, QString::fromLocal8Bit(std::strerror(error)))
                       : QStringLiteral(
                             "neither XDG_RUNTIME_DIR nor %1 is a directory of this user's alone")
                             .arg(own);
    }
    return {};
}

QString SingleInstance::serverName() const {
    return QDir(directory_).filePath(kSocketFile);
}

QString SingleInstance::lockName() const {
    return QDir(directory_).filePath(kLockFile);
}

SingleInstance::Claimed SingleInstance::Claim() {
    if (!IsPrivate(directory_)) {
        problem_ =
            directory_.isEmpty()
                ? QStringLiteral("there is no private directory for the lock")
                : QStringLiteral("%1 is not a directory of this user's alone").arg(directory_);
        return Claimed::Unguarded;
    }
    const QDeadlineTimer patience(kYoungLockMs + 1000);
    for (int round = 0; round < kClaimRounds;) {
        // Qt reads what lies in the lock's place, through a link too, and a pipe there would hold
        // it for ever: only a plain file or nothing is left to it.
        if (!SomethingButAFile(lockName())) {
            if (lock_.tryLock(0)) {
                // A copy whose lock file was deleted under it still answers: it runs the game.
                if (Answers(serverName())) {
                    lock_.unlock();
                    return Claimed::Later;
                }
                // Any other socket file left here belongs to a copy that is gone.
                first_ = true;
                NoteLock();
                Listen();
                // A temporary-file cleaner may remove lock and socket under a copy that runs for
                // days: they are put back as soon as they go.
                watcher_ = new QFileSystemWatcher(QStringList{directory_}, this);
                connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
                        &SingleInstance::KeepPlace);
                return Claimed::First;
            }
            if (lock_.error() != QLockFile::LockFailedError) {
                problem_ = QStringLiteral("the lock file %1 cannot be made").arg(lockName());
                return Claimed::Unguarded;
            }
        }
        switch (SettleLockPlace(!patience.hasExpired())) {
            case Settled::Held:
            case Settled::Answered:
                return Claimed::Later;
            case Settled::Young:
                QThread::msleep(50);
                break;
            case Settled::Removed:
                ++round;
                break;
            case Settled::Stuck:
                problem_ = QStringLiteral("%1 is in the way and cannot be removed").arg(lockName());
                return Claimed::Unguarded;
        }
    }
    // Each time the place was cleared another copy took it: that one runs the game.
    return Claimed::Later;
}

SingleInstance::Settled SingleInstance::SettleLockPlace(bool spareYoung) {
    // Copies that look at the lock's place take turns, so that a lock one of them has just made
    // is never taken for the broken one another of them is removing.
    const Descriptor directory(
        ::open(QFile::encodeName(directory_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return Settled::Stuck;
    const QDeadlineTimer turn(kSettleTurnMs);
    while (::flock(directory.get(), LOCK_EX | LOCK_NB) != 0) {
        if (turn.hasExpired())
            return Settled::Held;  // another copy is busy there: it runs the game
        QThread::msleep(10);
    }

    const QByteArray path = QFile::encodeName(lockName());
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? Settled::Removed : Settled::Stuck;
    // A live copy keeps its lock file open and locked from the moment it makes it, before its
    // contents are written: such a file is in use whatever it holds.
    const Descriptor file(
        S_ISREG(info.st_mode)
            ? ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
            : -1);
    if (file.get() >= 0 && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return Settled::Held;
    // Nobody holds it. A live copy may still answer if its lock file was replaced under it.
    if (Answers(serverName()))
        return Settled::Answered;
    if (spareYoung && S_ISREG(info.st_mode) && std::abs(AgeMs(info)) < kYoungLockMs)
        return Settled::Young;
    // Garbage, an empty file, a directory, a link (never its target), a lock whose holder is
    // gone: nothing a running copy needs.
    const bool removed = S_ISDIR(info.st_mode) ? QDir(lockName()).removeRecursively()
                                               : ::unlink(path.constData()) == 0 || errno == ENOENT;
    return removed ? Settled::Removed : Settled::Stuck;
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
    server_.close();
    QLocalServer::removeServer(serverName());
    // Without a server the game still runs; later copies then just end.
    if (server_.listen(serverName()))
        Remember(gLeftovers.socket, sizeof gLeftovers.socket, serverName());
}

void SingleInstance::KeepPlace() {
    if (!first_)
        return;
    // The directory itself may have gone too: it is made again, private from the start.
    if (!IsPrivate(directory_)) {
        ::mkdir(QFile::encodeName(directory_).constData(), 0700);
        if (!IsPrivate(directory_))
            return;
        watcher_->addPath(directory_);
    }
    struct stat info {};
    const bool socketThere =
        ::lstat(QFile::encodeName(serverName()).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
    if (!socketThere || !server_.isListening())
        Listen();
    // Only a lock that is gone is taken again. Whatever else lies in its place is left alone: a
    // later copy that finds it still finds this one answering on the socket.
    if (::lstat(QFile::encodeName(lockName()).constData(), &info) != 0 && errno == ENOENT) {
        // The old lock lies on a file nobody can find any more: take the name again. A later
        // copy that took it meanwhile finds this copy answering on the socket and ends.
        lock_.unlock();
        if (lock_.tryLock(0))
            NoteLock();
    }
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

QString SingleInstance::LockHolder() const {
    struct stat info {};
    if (::stat(QFile::encodeName(lockName()).constData(), &info) != 0)
        return {};
    // Each line: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !fields[5].endsWith(inode))
            continue;
        bool ok = false;
        const qlonglong pid = fields[4].toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QByteArray name;
        if (comm.open(QIODevice::ReadOnly))
            name = comm.read(64).trimmed();
        return name.isEmpty()
                   ? QStringLiteral("process %1").arg(pid)
                   : QStringLiteral("process %1 (%2)").arg(pid).arg(QString::fromLocal8Bit(name));
    }
    return {};
}

bool SingleInstance::SendRestoreRequest(int timeoutMs, const RestoreRequest& request) {
    const QDeadlineTimer deadline(timeoutMs);
    // The first copy may hold the lock a moment before it listens: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(request.Encode());
            const bool sent =
                socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::Release() {
    first_ = false;
    delete watcher_;
    watcher_ = nullptr;
    // The socket goes first: a copy that finds the lock free must not find the old server.
    server_.close();
    const QList<QLocalSocket*> clients = clients_;
    for (QLocalSocket* client : clients) {
        Drop(client);
    }
    if (lock_.isLocked())
        lock_.unlock();
    gLeftovers = Leftovers{};
}

void SingleInstance::AcceptConnections() {
    while (QLocalSocket* client = server_.nextPendingConnection()) {
        // Too many clients at once: the one waiting longest makes room, so that a flood of
        // silent clients cannot keep a real request out.
        if (clients_.size() >= kMaxClients) {
            Drop(clients_.takeFirst());
        }
        clients_.append(client);
        auto* received = new QByteArray;
        connect(client, &QObject::destroyed, this, [this, client, received] {
            clients_.removeOne(client);
            delete received;
        });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client, received] {
            // Read no more than a request can hold; anything longer is not a request.
            received->append(client->read(RestoreRequest::kMaxSize - received->size()));
            const qsizetype end = received->indexOf('\n');
            const qsizetype known = std::min(received->size(), kRequestStart.size());
            if (received->left(known) != kRequestStart.left(known)) {
                Drop(client);  // not ours from the first byte on
                return;
            }
            if (end < 0) {
                if (received->size() >= RestoreRequest::kMaxSize)
                    Drop(client);
                return;
            }
            // One line and nothing after it.
            const std::optional<RestoreRequest> request =
                end == received->size() - 1 ? RestoreRequest::Parse(received->left(end))
                                            : std::nullopt;
            Drop(client);
            if (request && server_.isListening())
                emit restoreRequested(*request);
        });
        QTimer::singleShot(kClientTimeoutMs, client, [client] { Drop(client); });
    }
}

}  // namespace shell
