// SPDX-License-Identifier: MIT
// The one-copy start as a whole: lock, socket and folder together, as copies of the game meet.
#include "shell/singleinstance.h"
#include "shell/privatefolder.h"
#include "shell/terminationsignals.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using shell::IsPrivateFolder;
using shell::RestoreRequest;
using shell::SingleInstance;
using Claimed = SingleInstance::Claimed;

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
};

TEST_F(SingleInstanceTest, FirstClaimWinsAndLaterCopyRestoresIt) {
    SingleInstance first(dir_.path());
    ASSERT_EQ(first.Claim(), Claimed::First);
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);

    // What the later copy was started with reaches the first one unchanged.
    const RestoreRequest sent{4000000000u, "launcher-12-host-brikka-0_TIME4000000000",
                              "3e04f540-498a-4bfe-b0db-224c12a396a6_TIME0"};
    SingleInstance second(dir_.path());
    EXPECT_EQ(second.Claim(), Claimed::Later);
    EXPECT_TRUE(second.SendRestoreRequest(2000, sent));
    EXPECT_TRUE(restored.wait(2000));
    ASSERT_EQ(restored.count(), 1);
    EXPECT_EQ(restored.at(0).at(0).value<RestoreRequest>(), sent);
}

// A copy killed with SIGKILL leaves its lock file and socket file behind; the next start must
// take over both.
TEST_F(SingleInstanceTest, LockOfACrashedCopyDoesNotBlockTheNextStart) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(dir_.filePath("brikka.lock"));
        lock.tryLock(0);
        QFile(dir_.filePath("brikka.socket")).open(QIODevice::WriteOnly);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFile::exists(dir_.filePath("brikka.lock")));

    SingleInstance next(dir_.path());
    ASSERT_EQ(next.Claim(), Claimed::First);
    QSignalSpy restored(&next, &SingleInstance::restoreRequested);
    SingleInstance later(dir_.path());
    EXPECT_TRUE(later.SendRestoreRequest(2000));
    EXPECT_TRUE(restored.wait(2000));
}

// The lock is held but nobody listens (the first copy is just starting or just ending): the
// later copy gives up instead of waiting for ever.
TEST_F(SingleInstanceTest, UnreachableFirstCopyLetsTheLaterOneEnd) {
    QLockFile held(dir_.filePath("brikka.lock"));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance later(dir_.path());
    EXPECT_EQ(later.Claim(), Claimed::Later);
    EXPECT_FALSE(later.SendRestoreRequest(300));
}

// An unreadable lock is not proof that nobody runs: a copy that answers on the socket, or one
// that holds the file open and locked while it writes it, keeps its place.
TEST_F(SingleInstanceTest, UnreadableLockOfALiveCopyIsKept) {
    const QString lock = dir_.filePath("brikka.lock");
    QFile garbage(lock);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("garbage");
    garbage.flush();
    const struct timespec old[2] = {{1, 0}, {1, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), old, 0);
    {
        QLocalServer live;
        ASSERT_TRUE(live.listen(dir_.filePath("brikka.socket")));
        SingleInstance copy(dir_.path());
        EXPECT_EQ(copy.Claim(), Claimed::Later);
        EXPECT_TRUE(QFileInfo::exists(lock));
        // Its lock file deleted altogether: the same.
        QFile::rename(lock, lock + ".away");
        EXPECT_EQ(copy.Claim(), Claimed::Later);
        EXPECT_TRUE(QFileInfo::exists(live.fullServerName()));
        QFile::rename(lock + ".away", lock);
    }
    ASSERT_EQ(::flock(garbage.handle(), LOCK_EX | LOCK_NB), 0);
    SingleInstance copy(dir_.path());
    EXPECT_EQ(copy.Claim(), Claimed::Later);
    EXPECT_TRUE(QFileInfo::exists(lock));
    garbage.close();  // the holder is gone: now it is garbage
    EXPECT_EQ(copy.Claim(), Claimed::First);
}

// A copy that has begun to close no longer counts: the next start runs the game.
TEST_F(SingleInstanceTest, ReleasedCopyLetsTheNextStartRun) {
    SingleInstance closing(dir_.path());
    ASSERT_EQ(closing.Claim(), Claimed::First);
    QSignalSpy restored(&closing, &SingleInstance::restoreRequested);
    closing.Release();
    EXPECT_FALSE(QFileInfo::exists(closing.serverName()));
    SingleInstance next(dir_.path());
    EXPECT_EQ(next.Claim(), Claimed::First);
    EXPECT_TRUE(next.SendRestoreRequest(2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(restored.count(), 0);
}

// Lock and socket only where nobody else can reach them; elsewhere nothing is touched, and the
// copies find each other by the game's name among the system's abstract sockets instead.
TEST(SingleInstanceDirectory, OnlyAPrivateDirectoryIsUsed) {
    QTemporaryDir dir;
    const QString open = dir.filePath("open");
    QDir().mkdir(open);
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::ExeOther);
    const QString link = dir.filePath("link");
    QFile::link(dir.path(), link);
    const QString file = dir.filePath("file");
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString& path : {QString(), QStringLiteral("relative"), open, link, file}) {
        SCOPED_TRACE(path.toStdString());
        SingleInstance copy(path);
        EXPECT_EQ(copy.Claim(), Claimed::First);
        EXPECT_TRUE(copy.byName());
        EXPECT_FALSE(copy.problem().isEmpty());
        SingleInstance later(path);
        EXPECT_EQ(later.Claim(), Claimed::Later);
    }
    EXPECT_TRUE(
        QDir(open).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    if (::geteuid() == 0) {
        const QString others = dir.filePath("others");
        QDir().mkdir(others);
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        EXPECT_FALSE(IsPrivateFolder(others));
    }
    EXPECT_TRUE(IsPrivateFolder(dir.path()));
}

// The copy that ends last removes the fallback folder once it is empty: a copy starting just then
// may find it gone between choosing it and taking the lock there. It makes it again and runs the
// game, guarded.
TEST(SingleInstanceDirectory, FallbackRemovedBeforeTheClaimIsMadeAgain) {
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");

    const QString own = shell::UserFolder(QStringLiteral("brikka.socket"));
    ASSERT_FALSE(own.isEmpty());
    SingleInstance instance(own);
    ASSERT_TRUE(QDir().rmdir(own));
    EXPECT_EQ(instance.Claim(), Claimed::First) << instance.problem().toStdString();
    EXPECT_TRUE(IsPrivateFolder(own));
    instance.Release();

    qputenv("TMPDIR", savedTemp);
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    if (!savedRuntime.isNull())
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

}  // namespace

// A cleaner removes the running copy's files, or their whole folder: the copy puts them back,
// so that a later start still finds it and no second copy runs.
TEST(SingleInstanceKeepsPlace, RemovedSocketAndLockComeBack) {
    QTemporaryDir parent;
    const QString directory = QDir(parent.path()).filePath("own");
    ASSERT_EQ(::mkdir(QFile::encodeName(directory).constData(), 0700), 0);
    SingleInstance first(directory);
    ASSERT_EQ(first.Claim(), Claimed::First);
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);
    const auto isSocket = [&] {
        struct stat info {};
        return ::lstat(QFile::encodeName(first.serverName()).constData(), &info) == 0 &&
               S_ISSOCK(info.st_mode);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> removals = {
        {"socket", [&] { QFile::remove(first.serverName()); }},
        {"lock", [&] { QFile::remove(first.lockName()); }},
        {"both",
         [&] {
             QFile::remove(first.serverName());
             QFile::remove(first.lockName());
         }},
        {"folder", [&] { QDir(directory).removeRecursively(); }},
    };
    for (const auto& [what, remove] : removals) {
        SCOPED_TRACE(what);
        remove();
        const auto back = [&] { return isSocket() && QFileInfo::exists(first.lockName()); };
        const QDeadlineTimer deadline(5000);
        while (!back() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(back());
        SingleInstance later(directory);
        EXPECT_EQ(later.Claim(), Claimed::Later);
        EXPECT_TRUE(later.SendRestoreRequest(2000));
        EXPECT_TRUE(restored.wait(3000));
    }
    // Released, the copy lets the files go for good.
    first.Release();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(first.serverName()));
    EXPECT_FALSE(QFileInfo::exists(first.lockName()));
}

namespace {

// A program that is not the game, listening on a path: it takes connections and never answers.
class Squatter {
  public:
    explicit Squatter(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        ::unlink(bytes.constData());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 8), 0);
    }
    ~Squatter() { ::close(fd_); }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;

  private:
    int fd_;
};

// Waits, the event loop running, until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

ino_t InodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// A request counts as delivered only when the game answers it. Whatever else holds the socket's
// place is named: the program listening there, or what lies there.
TEST_F(SingleInstanceTest, OnlyTheGameAnswersARequest) {
    QLockFile held(dir_.filePath("brikka.lock"));
    ASSERT_TRUE(held.tryLock(0));
    const QString socket = dir_.filePath("brikka.socket");
    const QString me = QStringLiteral("process %1 (").arg(::getpid());
    std::unique_ptr<Squatter> silent;
    QLocalServer wrongAnswer;
    QObject::connect(&wrongAnswer, &QLocalServer::newConnection, [&wrongAnswer] {
        wrongAnswer.nextPendingConnection()->write("BRIKKA RESTORE 1\n");
    });
    const struct {
        const char* what;
        std::function<void()> plant;
        QString holder;  // how SocketHolder begins
    } cases[] = {
        {"silent listener", [&] { silent = std::make_unique<Squatter>(socket); }, me},
        {"wrong answer", [&] { ASSERT_TRUE(wrongAnswer.listen(socket)); }, me},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(socket)); }, "a folder lies at " + socket},
        {"file", [&] { QFile(socket).open(QIODevice::WriteOnly); }, "a file lies at " + socket},
        {"nothing", [] {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        SingleInstance later(dir_.path());
        EXPECT_EQ(later.Claim(), Claimed::Later);
        EXPECT_FALSE(later.SendRestoreRequest(500));
        EXPECT_TRUE(later.SocketHolder().startsWith(c.holder))
            << later.SocketHolder().toStdString();
        EXPECT_EQ(c.holder.isEmpty(), later.SocketHolder().isEmpty());
        silent.reset();
        wrongAnswer.close();
        QDir(socket).removeRecursively();
        QFile::remove(socket);
    }
}

// Whatever takes the running copy's socket place is put out of the way and the copy listens
// there again: a link's target and whatever a file or folder held stay untouched.
TEST(SingleInstanceKeepsPlace, TakenSocketPlaceIsTakenBack) {
    QTemporaryDir parent;
    const QString directory = QDir(parent.path()).filePath("own");
    ASSERT_EQ(::mkdir(QFile::encodeName(directory).constData(), 0700), 0);
    const QString outside = QDir(parent.path()).filePath("outside");
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    target.close();

    SingleInstance first(directory);
    ASSERT_EQ(first.Claim(), Claimed::First);
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);
    const QString socket = first.serverName();
    std::unique_ptr<Squatter> squatter;
    auto write = [&](const QByteArray& bytes) {
        QFile file(socket);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const struct {
        const char* what;
        std::function<void()> plant;
        QString aside;  // what the thing set aside holds, when it is set aside
    } cases[] = {
        {"another program's socket", [&] { squatter = std::make_unique<Squatter>(socket); }, {}},
        {"empty folder", [&] { ASSERT_TRUE(QDir().mkdir(socket)); }, {}},
        {"folder holding a file",
         [&] {
             ASSERT_TRUE(QDir().mkdir(socket));
             QFile(socket + "/file").open(QIODevice::WriteOnly);
         },
         "file"},
        {"empty file", [&] { write(""); }, {}},
        {"file with something in it", [&] { write("data"); }, "data"},
        {"link to a file outside", [&] { ASSERT_TRUE(QFile::link(outside, socket)); }, {}},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(socket).constData(), 0600), 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(socket);
        c.plant();
        const ino_t planted = InodeOf(socket);
        const auto back = [&] {
            struct stat info {};
            return ::lstat(QFile::encodeName(socket).constData(), &info) == 0 &&
                   S_ISSOCK(info.st_mode) && info.st_ino != planted;
        };
        ASSERT_TRUE(Eventually(back));
        SingleInstance later(directory);
        EXPECT_EQ(later.Claim(), Claimed::Later);
        EXPECT_TRUE(later.SendRestoreRequest(2000));
        EXPECT_TRUE(restored.wait(3000));
        squatter.reset();

        const QStringList aside =
            QDir(directory).entryList({"brikka.socket.aside-*"}, QDir::AllEntries | QDir::System);
        if (c.aside.isEmpty()) {
            EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        const QString kept = QDir(directory).filePath(aside.first());
        if (QFileInfo(kept).isDir()) {
            EXPECT_TRUE(QFileInfo::exists(kept + "/" + c.aside));
            QDir(kept).removeRecursively();
        } else {
            QFile file(kept);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.aside.toUtf8());
            file.remove();
        }
    }
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep me");
}

// Start decides once. The first copy runs the game; a later copy hands what it was started with
// to the running copy and ends with 0; one that finds the lock held and nobody answering, even
// after a second look, ends with 1 and names the holder.
TEST_F(SingleInstanceTest, StartRunsTheGameOrHandsOverAndEnds) {
    const shell::LaunchContext launch{"launcher-7-host-brikka-0_TIME42", {}};
    shell::TerminationSignals termination;

    SingleInstance first(dir_.path());
    const SingleInstance::Decision runs =
        first.Start(launch, shell::WindowSystem::Wayland, termination);
    EXPECT_TRUE(runs.runTheGame);
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);
    SingleInstance later(dir_.path());
    const SingleInstance::Decision handedOver =
        later.Start(launch, shell::WindowSystem::Wayland, termination);
    EXPECT_FALSE(handedOver.runTheGame);
    EXPECT_EQ(handedOver.status, 0);
    EXPECT_TRUE(restored.count() == 1 || restored.wait(3000));
    EXPECT_EQ(restored.at(0).at(0).value<RestoreRequest>().startupId, launch.startupId);
    first.Release();

    QLockFile held(dir_.filePath("brikka.lock"));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance unanswered(dir_.path());
    testing::internal::CaptureStderr();
    const SingleInstance::Decision refused =
        unanswered.Start(launch, shell::WindowSystem::Wayland, termination);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.runTheGame);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(said.find(QStringLiteral("process %1 (").arg(::getpid()).toStdString()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the game is not started twice"), std::string::npos) << said;
}
