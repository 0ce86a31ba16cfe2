// SPDX-License-Identifier: MIT
#include "shell/copylock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <memory>
#include <vector>

namespace {

using shell::CopyLock;
using Taken = CopyLock::Taken;

// No live copy answers on the socket (the tests of the socket's answer are the single instance's).
const std::function<bool()> kNobodyAnswers = [] { return false; };

class CopyLockTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
    const QString lock_ = dir_.filePath("brikka.lock");
};

TEST_F(CopyLockTest, CopiesStartedTogetherElectExactlyOne) {
    constexpr int kCopies = 4;
    std::atomic<int> winners = 0;
    std::barrier start(kCopies);
    std::barrier done(kCopies);
    std::vector<std::unique_ptr<QThread>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.emplace_back(QThread::create([&] {
            CopyLock copy(lock_);
            start.arrive_and_wait();
            if (copy.Take(kNobodyAnswers) == Taken::Yes) {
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

// What a careless or hostile hand may leave in the lock's place. Unless a copy holds it or
// answers on the socket, the next start takes the place over; a link's target stays untouched.
TEST_F(CopyLockTest, BrokenLockIsReplacedWhenNoCopyAnswers) {
    const QString& lock = lock_;
    const QString outside = dir_.filePath("outside");
    auto write = [&](const QByteArray& bytes, QFile::Permissions permissions) {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        file.setPermissions(permissions);
    };
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"garbage", [&] { write("\xff\xfe garbage\n\x01", readWrite); }},
        {"empty", [&] { write("", readWrite); }},
        {"unreadable", [&] { write("1\nbrikka\nhost\n", {}); }},
        // A live process that does not hold the lock: this very test.
        {"someone else's pid",
         [&] {
             write(QByteArray::number(QCoreApplication::applicationPid()) + "\nx\n\n", readWrite);
         }},
        {"directory",
         [&] {
             ASSERT_TRUE(QDir().mkpath(lock + "/inside"));
             QFile(lock + "/inside/file").open(QIODevice::WriteOnly);
         }},
        {"dangling link", [&] { ASSERT_TRUE(QFile::link(dir_.filePath("nowhere"), lock)); }},
        {"link to a file",
         [&] {
             QFile target(outside);
             ASSERT_TRUE(target.open(QIODevice::WriteOnly));
             target.write("keep me");
             target.close();
             ASSERT_TRUE(QFile::link(outside, lock));
         }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // Made long ago: a file that is only just made may be a lock being written.
        const struct timespec old[2] = {{1, 0}, {1, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), old, AT_SYMLINK_NOFOLLOW);
        {
            CopyLock copy(lock);
            ASSERT_EQ(copy.Take(kNobodyAnswers), Taken::Yes);
            qint64 pid = 0;
            QString host, app;
            QLockFile now(lock);
            EXPECT_TRUE(now.getLockInfo(&pid, &host, &app));
            EXPECT_EQ(pid, QCoreApplication::applicationPid());
            // And it is a real lock: another copy finds it held.
            CopyLock later(lock);
            EXPECT_EQ(later.Take(kNobodyAnswers), Taken::Elsewhere);
        }
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep me");
}

// A lock held without an answer on the socket is named by its holder.
TEST_F(CopyLockTest, HolderIsNamed) {
    QLockFile held(lock_);
    ASSERT_TRUE(held.tryLock(0));
    CopyLock later(lock_);
    EXPECT_EQ(later.Take(kNobodyAnswers), Taken::Elsewhere);
    const QString holder = later.Holder();
    EXPECT_TRUE(holder.startsWith(QStringLiteral("process %1 (").arg(::getpid())))
        << holder.toStdString();
}

}  // namespace
