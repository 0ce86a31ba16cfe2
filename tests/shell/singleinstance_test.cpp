#include "shell/singleinstance.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <vector>

namespace {

using shell::SingleInstance;

// A client that connects and may say something; kept open until the test ends.
std::unique_ptr<QLocalSocket> Connect(const QString& name, const QByteArray& bytes = {}) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    EXPECT_TRUE(socket->waitForConnected(2000));
    QCoreApplication::processEvents();  // the first copy's loop runs beside its clients
    if (!bytes.isEmpty()) {
        socket->write(bytes);
        EXPECT_TRUE(socket->waitForBytesWritten(2000));
    }
    return socket;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
};

TEST_F(SingleInstanceTest, FirstClaimWinsAndLaterCopyRestoresIt) {
    SingleInstance first(dir_.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);

    SingleInstance second(dir_.path());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(second.SendRestoreRequest(2000));
    EXPECT_TRUE(restored.wait(2000));
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(SingleInstanceTest, CopiesStartedTogetherElectExactlyOne) {
    constexpr int kCopies = 4;
    std::atomic<int> winners = 0;
    std::barrier start(kCopies);
    std::barrier done(kCopies);
    std::vector<std::unique_ptr<QThread>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.emplace_back(QThread::create([&] {
            SingleInstance copy(dir_.path());
            start.arrive_and_wait();
            if (copy.Claim()) {
                ++winners;
            }
            done.arrive_and_wait();  // everyone has tried before the winner lets go
        }));
        copies.back()->start();
    }
    for (auto& copy : copies) {
        copy->wait();
    }
    EXPECT_EQ(winners, 1);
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
    ASSERT_TRUE(next.Claim());
    QSignalSpy restored(&next, &SingleInstance::restoreRequested);
    SingleInstance later(dir_.path());
    EXPECT_TRUE(later.SendRestoreRequest(2000));
    EXPECT_TRUE(restored.wait(2000));
}

// Anything but the exact request is ignored, and no stray client keeps the real one out.
TEST_F(SingleInstanceTest, OnlyTheExactRequestRestores) {
    SingleInstance first(dir_.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);

    const QByteArray request = SingleInstance::kRestoreRequest;
    std::vector<std::unique_ptr<QLocalSocket>> strays;
    for (const QByteArray& bytes :
         {QByteArray("hello\n"), request + "x", request.left(6), QByteArray(64 * 1024, '\xff'),
          request.toLower(), QByteArray("\0", 1) + request}) {
        strays.push_back(Connect(first.serverName(), bytes));
    }
    for (int i = 0; i < 50; ++i) {
        strays.push_back(Connect(first.serverName()));  // a flood of silent clients
    }
    EXPECT_FALSE(restored.wait(500));
    EXPECT_EQ(restored.count(), 0);

    SingleInstance second(dir_.path());
    EXPECT_TRUE(second.SendRestoreRequest(2000));
    EXPECT_TRUE(restored.wait(3000));
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(SingleInstanceTest, SilentClientIsDropped) {
    SingleInstance first(dir_.path());
    ASSERT_TRUE(first.Claim());
    auto silent = Connect(first.serverName());
    // The server side closes it; waitForDisconnected alone does not run the server's events.
    QSignalSpy gone(silent.get(), &QLocalSocket::disconnected);
    EXPECT_TRUE(gone.wait(5000));
}

// The lock is held but nobody listens (the first copy is just starting or just ending): the
// later copy gives up instead of waiting for ever.
TEST_F(SingleInstanceTest, UnreachableFirstCopyLetsTheLaterOneEnd) {
    QLockFile held(dir_.filePath("brikka.lock"));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance later(dir_.path());
    EXPECT_FALSE(later.Claim());
    EXPECT_FALSE(later.SendRestoreRequest(300));
}

TEST(SingleInstanceSocket, OtherUsersCannotConnect) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.Claim());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first.serverName()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
}

}  // namespace
