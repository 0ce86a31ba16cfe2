// SPDX-License-Identifier: MIT
#include "shell/copylock.h"
#include "shell/descriptor.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace shell {

namespace {

// How long a copy waits for its turn to look at the lock's place while another copy does.
constexpr int kSettleTurnMs = 3000;
// A broken lock is removed, then the lock is tried again; another copy may win each time.
constexpr int kTakeRounds = 3;
// A copy that has just made its lock file holds it a moment later: a file this young is left
// alone for a while, whatever it holds.
constexpr qint64 kYoungLockMs = 2000;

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

CopyLock::CopyLock(const QString& path) : path_(path), lock_(path) {
    // A lock is stale only when its holder is gone; the running copy may run for days.
    lock_.setStaleLockTime(0);
}

CopyLock::Taken CopyLock::Take(const std::function<bool()>& liveCopyAnswers) {
    const QDeadlineTimer patience(kYoungLockMs + 1000);
    for (int round = 0; round < kTakeRounds;) {
        // Qt reads what lies in the lock's place, through a link too, and a pipe there would hold
        // it for ever: only a plain file or nothing is left to it.
        if (!SomethingButAFile(path_)) {
            if (lock_.tryLock(0)) {
                // A copy whose lock file was deleted under it still answers: it runs the game.
                if (liveCopyAnswers()) {
                    lock_.unlock();
                    return Taken::Elsewhere;
                }
                return Taken::Yes;
            }
            if (lock_.error() != QLockFile::LockFailedError) {
                why_ = QStringLiteral("the lock file %1 cannot be made").arg(path_);
                return Taken::Unusable;
            }
        }
        switch (SettlePlace(!patience.hasExpired(), liveCopyAnswers)) {
            case Settled::Held:
            case Settled::Answered:
                return Taken::Elsewhere;
            case Settled::Young:
                QThread::msleep(50);
                break;
            case Settled::Removed:
                ++round;
                break;
            case Settled::Stuck:
                why_ = QStringLiteral("%1 is in the way and cannot be removed").arg(path_);
                return Taken::Unusable;
        }
    }
    // Each time the place was cleared another copy took it: that one runs the game.
    return Taken::Elsewhere;
}

CopyLock::Settled CopyLock::SettlePlace(bool spareYoung,
                                        const std::function<bool()>& liveCopyAnswers) {
    // Copies that look at the lock's place take turns, so that a lock one of them has just made
    // is never taken for the broken one another of them is removing.
    const Descriptor folder(::open(QFile::encodeName(QFileInfo(path_).path()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return Settled::Stuck;
    const QDeadlineTimer turn(kSettleTurnMs);
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        if (turn.hasExpired())
            return Settled::Held;  // another copy is busy there: it runs the game
        QThread::msleep(10);
    }

    const QByteArray path = QFile::encodeName(path_);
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
    if (liveCopyAnswers())
        return Settled::Answered;
    if (spareYoung && S_ISREG(info.st_mode) && std::abs(AgeMs(info)) < kYoungLockMs)
        return Settled::Young;
    // Garbage, an empty file, a folder, a link (never its target), a lock whose holder is gone:
    // nothing a running copy needs.
    const bool removed = S_ISDIR(info.st_mode) ? QDir(path_).removeRecursively()
                                               : ::unlink(path.constData()) == 0 || errno == ENOENT;
    return removed ? Settled::Removed : Settled::Stuck;
}

bool CopyLock::TakeAgainIfGone() {
    struct stat info {};
    if (::lstat(QFile::encodeName(path_).constData(), &info) == 0 || errno != ENOENT)
        return false;
    // The old lock lies on a file nobody can find any more: take the name again. A later copy
    // that took it meanwhile finds this copy answering on the socket and ends.
    lock_.unlock();
    return lock_.tryLock(0);
}

void CopyLock::LetGo() {
    if (lock_.isLocked())
        lock_.unlock();
}

QString CopyLock::Holder() const {
    struct stat info {};
    if (::stat(QFile::encodeName(path_).constData(), &info) != 0)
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
        return NameOfProcess(pid);
    }
    return {};
}

QString NameOfProcess(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QByteArray name;
    if (comm.open(QIODevice::ReadOnly))
        name = comm.read(64).trimmed();
    return name.isEmpty()
               ? QStringLiteral("process %1").arg(pid)
               : QStringLiteral("process %1 (%2)").arg(pid).arg(QString::fromLocal8Bit(name));
}

}  // namespace shell
