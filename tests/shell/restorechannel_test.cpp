// SPDX-License-Identifier: MIT
#include "shell/restorechannel.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

using shell::RestoreListener;
using shell::RestoreRequest;
using shell::SendRestoreRequest;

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

// The running copy's end of the channel, listening in a private folder.
class RestoreChannelTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(listener_.Listen(name_)); }

    QTemporaryDir dir_;
    const QString name_ = dir_.filePath("brikka.socket");
    RestoreListener listener_;
};

// Anything but a well-formed request is ignored, and no stray client keeps the real one out.
TEST_F(RestoreChannelTest, OnlyWellFormedRequestsRestore) {
    QSignalSpy restored(&listener_, &RestoreListener::restoreRequested);

    const QByteArray request = "BRIKKA RESTORE 1\n";
    std::vector<std::unique_ptr<QLocalSocket>> strays;
    for (const QByteArray& bytes :
         {QByteArray("hello\n"), request + "x", request.left(6), QByteArray(64 * 1024, '\xff'),
          request.toLower(), QByteArray("\0", 1) + request, QByteArray("BRIKKA RESTORE 3\n"),
          QByteArray("BRIKKA RESTORE 2 token=") + QByteArray(2000, 'a') + '\n',
          QByteArray("BRIKKA RESTORE 2 token=a\nBRIKKA RESTORE 2\n")}) {
        strays.push_back(Connect(name_, bytes));
    }
    for (int i = 0; i < 50; ++i) {
        strays.push_back(Connect(name_));  // a flood of silent clients
    }
    EXPECT_FALSE(restored.wait(500));
    EXPECT_EQ(restored.count(), 0);

    EXPECT_TRUE(SendRestoreRequest(name_, 2000, RestoreRequest{}));
    EXPECT_TRUE(restored.wait(3000));
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(RestoreChannelTest, SilentClientIsDropped) {
    auto silent = Connect(name_);
    // The server side closes it; waitForDisconnected alone does not run the server's events.
    QSignalSpy gone(silent.get(), &QLocalSocket::disconnected);
    EXPECT_TRUE(gone.wait(5000));
}

TEST_F(RestoreChannelTest, OtherUsersCannotConnect) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(name_).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
}

}  // namespace
