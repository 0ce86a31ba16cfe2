// SPDX-License-Identifier: MIT
#include "shell/restorechannel.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace shell {

namespace {

// Every request begins so.
const QByteArray kRequestStart = QByteArrayLiteral("BRIKKA RESTORE ");
// The running copy's answer to a well-formed request.
const QByteArray kAnswer = QByteArrayLiteral("BRIKKA RESTORING\n");
// A client that has not sent the whole request by then is dropped, and one that was answered
// and still has not hung up.
constexpr int kClientTimeoutMs = 2000;
// A real later copy is one client that speaks at once; more than this at once is a flood.
constexpr int kMaxClients = 16;
// A folder set aside gets the first free one of these names.
constexpr int kAsideNames = 100;

// The process at the other end of a connected local socket, and its user; pid 0 when the system
// does not tell.
ucred CredentialsOf(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                     &credentials, &size) != 0)
        return ucred{0, static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    return credentials;
}

qint64 PeerOf(const QLocalSocket& socket) {
    return CredentialsOf(socket).pid;
}

bool OfThisUser(const QLocalSocket& socket) {
    return CredentialsOf(socket).uid == ::geteuid();
}

// A name that begins with '@' is one of the system's abstract socket names: no file lies there
// and any user may reach it, so only a peer of this user's counts.
bool IsAbstract(const QString& name) {
    return name.startsWith(QLatin1Char('@'));
}

// Connects to the name, within timeoutMs; to an abstract name only where this user listens.
bool ConnectTo(QLocalSocket& socket, const QString& name, int timeoutMs) {
    if (IsAbstract(name)) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(name.mid(1));
    } else {
        socket.connectToServer(name);
    }
    if (!socket.waitForConnected(timeoutMs))
        return false;
    return !IsAbstract(name) || OfThisUser(socket);
}

// Waits for the running copy's answer until the deadline, the event loop running meanwhile.
bool AwaitAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline) {
    QByteArray received;
    QEventLoop loop;
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        received += socket.read(kAnswer.size() - received.size());
        if (received.size() == kAnswer.size() || !kAnswer.startsWith(received))
            loop.quit();
    });
    expiry.start(std::max<qint64>(deadline.remainingTime(), 0));
    if (socket.state() == QLocalSocket::ConnectedState)
        loop.exec();
    return received == kAnswer;
}

}  // namespace

RestoreListener::RestoreListener(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &RestoreListener::AcceptConnections);
}

RestoreListener::~RestoreListener() {
    Close();
}

bool RestoreListener::Listen(const QString& name) {
    abstract_ = IsAbstract(name);
    if (abstract_) {
        server_.close();
        server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        return server_.listen(name.mid(1));
    }
    // Room first: closing removes whatever lies at the name, be it a file with something in it.
    MakeRoom(name);
    server_.close();
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(name);
}

void RestoreListener::Close() {
    server_.close();
    while (!clients_.isEmpty()) {
        End(clients_.first().socket);
    }
}

void RestoreListener::AcceptConnections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Anybody may reach an abstract name: only this user's later copies are heard.
        if (abstract_ && !OfThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Too many clients at once: the one waiting longest makes room, so that a flood of
        // silent clients cannot keep a real request out.
        if (clients_.size() >= kMaxClients) {
            End(clients_.first().socket);
        }
        clients_.append(Client{socket, {}, {}});
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { End(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
        QTimer::singleShot(kClientTimeoutMs, socket, [this, socket] { End(socket); });
    }
}

void RestoreListener::Receive(QLocalSocket* socket) {
    const auto client = std::find_if(clients_.begin(), clients_.end(),
                                     [socket](const Client& c) { return c.socket == socket; });
    if (client == clients_.end())
        return;
    if (client->request) {
        socket->readAll();  // answered already: whatever follows changes nothing
        return;
    }
    QByteArray& received = client->received;
    // Read no more than a request can hold; anything longer is not a request.
    received.append(socket->read(RestoreRequest::kMaxSize - received.size()));
    const qsizetype end = received.indexOf('\n');
    const qsizetype known = std::min(received.size(), kRequestStart.size());
    if (received.left(known) != kRequestStart.left(known)) {
        End(socket);  // not ours from the first byte on
        return;
    }
    if (end < 0) {
        if (received.size() >= RestoreRequest::kMaxSize)
            End(socket);
        return;
    }
    // One line and nothing after it.
    client->request =
        end == received.size() - 1 ? RestoreRequest::Parse(received.left(end)) : std::nullopt;
    if (!client->request) {
        End(socket);
        return;
    }
    socket->write(kAnswer);
}

void RestoreListener::End(QLocalSocket* socket) {
    const auto client = std::find_if(clients_.begin(), clients_.end(),
                                     [socket](const Client& c) { return c.socket == socket; });
    if (client == clients_.end())
        return;
    const std::optional<RestoreRequest> request = client->request;
    clients_.erase(client);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (request && server_.isListening())
        emit restoreRequested(*request);
}

bool SendRestoreRequest(const QString& name, int timeoutMs, const RestoreRequest& request,
                        qint64* listener) {
    const QDeadlineTimer deadline(timeoutMs);
    if (listener != nullptr)
        *listener = 0;
    // The running copy may hold the lock a moment before it listens, or be taking its place back
    // from another program: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        if (ConnectTo(socket, name, static_cast<int>(deadline.remainingTime()))) {
            if (listener != nullptr)
                *listener = PeerOf(socket);
            socket.write(request.Encode());
            const bool answered = AwaitAnswer(socket, deadline);
            socket.abort();
            if (answered)
                return true;
        }
        if (!deadline.hasExpired())
            QThread::msleep(50);
    }
    return false;
}

bool Answers(const QString& name, int timeoutMs) {
    QLocalSocket socket;
    const bool connected = ConnectTo(socket, name, timeoutMs);
    socket.abort();
    return connected;
}

QString WhatLiesAt(const QString& path) {
    if (IsAbstract(path))
        return {};
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("a file");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a link");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket that nobody listens on");
    return QStringLiteral("a device");
}

void MakeRoom(const QString& name) {
    if (IsAbstract(name))
        return;
    const QByteArray path = QFile::encodeName(name);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return;
    // A socket, link or pipe holds nothing of anyone's, nor does an empty file or folder.
    const bool holdsSomething =
        S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && info.st_size > 0);
    if (!holdsSomething && ::unlink(path.constData()) == 0)
        return;
    if (S_ISDIR(info.st_mode) && ::rmdir(path.constData()) == 0)
        return;
    // Someone's things may be in it: they stay, under another name beside it.
    for (int i = 1; i <= kAsideNames; ++i) {
        const QByteArray aside = path + ".aside-" + QByteArray::number(i);
        if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, aside.constData(),
                        RENAME_NOREPLACE) == 0 ||
            errno != EEXIST)
            return;
    }
}

}  // namespace shell
