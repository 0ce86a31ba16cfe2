// SPDX-License-Identifier: MIT
#include "shell/restorechannel.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "shell/descriptor.h"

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
// Connections the system holds for the running copy until it takes them.
constexpr int kBacklog = 50;
// A later copy that finds every place in that queue taken tries again this often.
constexpr int kQueueFullRetryMs = 10;
// A folder set aside gets the first free one of these names.
constexpr int kAsideNames = 100;

// The process at the other end of a connected local socket, and its user; pid 0 when the system
// does not tell.
ucred CredentialsOf(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return ucred{0, static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    return credentials;
}

qint64 PeerOf(int socket) {
    return CredentialsOf(socket).pid;
}

bool OfThisUser(int socket) {
    return CredentialsOf(socket).uid == ::geteuid();
}

// A name that begins with '@' is one of the system's abstract socket names: no file lies there
// and any user may reach it, so only a peer of this user's counts.
bool IsAbstract(const QString& name) {
    return name.startsWith(QLatin1Char('@'));
}

// The socket address of a name; false when the name does not fit one. An abstract name is as long
// as its bytes, with no padding.
bool AddressOf(const QString& name, sockaddr_un* address, socklen_t* length) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(IsAbstract(name) ? name.mid(1) : name);
    const std::size_t start = IsAbstract(name) ? 1 : 0;
    if (bytes.isEmpty() ||
        start + static_cast<std::size_t>(bytes.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path + start, bytes.constData(),
                static_cast<std::size_t>(bytes.size()));
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                     static_cast<std::size_t>(bytes.size()) + (start == 0 ? 1 : 0));
    return true;
}

// A socket connected to the name within timeoutMs, or -1; to an abstract name only where this
// user listens. It neither blocks nor outlives an exec.
int ConnectTo(const QString& name, int timeoutMs) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!AddressOf(name, &address, &length))
        return -1;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return -1;
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            if (!IsAbstract(name) || OfThisUser(socket))
                return socket;
            ::close(socket);
            return -1;
        }
        const int error = errno;
        ::close(socket);
        // Only a full queue of connections is worth waiting for; nobody listens otherwise.
        if (error != EAGAIN || deadline.hasExpired())
            return -1;
        QThread::msleep(kQueueFullRetryMs);
    }
}

// Writes all of the bytes at once, or fails: a request is small enough never to wait.
bool SendAll(int socket, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + done,
                                 static_cast<std::size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Waits for the running copy's answer until the deadline, the event loop running meanwhile.
bool AwaitAnswer(int socket, const QDeadlineTimer& deadline) {
    QByteArray received;
    QEventLoop loop;
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
    QSocketNotifier readable(socket, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        char bytes[64];
        const ssize_t n =
            ::read(socket, bytes, static_cast<std::size_t>(kAnswer.size() - received.size()));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            loop.quit();  // hung up, or gone
            return;
        }
        received.append(bytes, n);
        if (received.size() == kAnswer.size() || !kAnswer.startsWith(received))
            loop.quit();
    });
    expiry.start(std::max<qint64>(deadline.remainingTime(), 0));
    loop.exec();
    return received == kAnswer;
}

}  // namespace

RestoreListener::RestoreListener(QObject* parent) : QObject(parent) {}

RestoreListener::~RestoreListener() {
    Close();
}

bool RestoreListener::Listen(const QString& name) {
    abstract_ = IsAbstract(name);
    // Room first: stopping removes only the socket file this listener made.
    if (!abstract_)
        MakeRoom(name);
    StopListening();
    sockaddr_un address{};
    socklen_t length = 0;
    if (!AddressOf(name, &address, &length))
        return false;
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (server < 0)
        return false;
    const bool bound = ::bind(server, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    // The socket file is the user's alone, like the folder it lies in.
    struct stat info {};
    const bool ready = bound &&
                       (abstract_ || (::chmod(address.sun_path, 0600) == 0 &&
                                      ::lstat(address.sun_path, &info) == 0)) &&
                       ::listen(server, kBacklog) == 0;
    if (!ready) {
        if (bound && !abstract_)
            ::unlink(address.sun_path);
        ::close(server);
        return false;
    }
    server_ = server;
    if (!abstract_) {
        path_ = QByteArray(address.sun_path);
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    accepting_ = new QSocketNotifier(server_, QSocketNotifier::Read, this);
    connect(accepting_, &QSocketNotifier::activated, this, &RestoreListener::AcceptConnections);
    return true;
}

void RestoreListener::StopListening() {
    if (server_ < 0)
        return;
    delete accepting_;
    accepting_ = nullptr;
    ::close(server_);
    server_ = -1;
    struct stat info {};
    if (!path_.isEmpty() && ::lstat(path_.constData(), &info) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
        ::unlink(path_.constData());
    }
    path_.clear();
}

void RestoreListener::Close() {
    StopListening();
    while (!clients_.isEmpty()) {
        End(clients_.first().id);
    }
}

void RestoreListener::AcceptConnections() {
    for (;;) {
        const int socket = ::accept4(server_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Anybody may reach an abstract name: only this user's later copies are heard.
        if (abstract_ && !OfThisUser(socket)) {
            ::close(socket);
            continue;
        }
        // Too many clients at once: the one waiting longest makes room, so that a flood of
        // silent clients cannot keep a real request out.
        if (clients_.size() >= kMaxClients) {
            End(clients_.first().id);
        }
        const quint64 id = ++lastId_;
        auto* readable = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        clients_.append(Client{id, socket, readable, {}, {}});
        connect(readable, &QSocketNotifier::activated, this, [this, id] { Receive(id); });
        QTimer::singleShot(kClientTimeoutMs, readable, [this, id] { End(id); });
    }
}

void RestoreListener::Receive(quint64 id) {
    const auto client = std::find_if(clients_.begin(), clients_.end(),
                                     [id](const Client& c) { return c.id == id; });
    if (client == clients_.end())
        return;
    char bytes[RestoreRequest::kMaxSize];
    // Read no more than a request can hold; anything longer is not a request. Once answered,
    // whatever follows changes nothing.
    const std::size_t room =
        client->request
            ? sizeof bytes
            : static_cast<std::size_t>(RestoreRequest::kMaxSize - client->received.size());
    const ssize_t n = ::read(client->socket, bytes, room);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        End(id);  // hung up, or gone
        return;
    }
    if (client->request)
        return;
    QByteArray& received = client->received;
    received.append(bytes, n);
    const qsizetype end = received.indexOf('\n');
    const qsizetype known = std::min(received.size(), kRequestStart.size());
    if (received.left(known) != kRequestStart.left(known)) {
        End(id);  // not ours from the first byte on
        return;
    }
    if (end < 0) {
        if (received.size() >= RestoreRequest::kMaxSize)
            End(id);
        return;
    }
    // One line and nothing after it.
    client->request =
        end == received.size() - 1 ? RestoreRequest::Parse(received.left(end)) : std::nullopt;
    if (!client->request) {
        End(id);
        return;
    }
    SendAll(client->socket, kAnswer);
}

void RestoreListener::End(quint64 id) {
    const auto client = std::find_if(clients_.begin(), clients_.end(),
                                     [id](const Client& c) { return c.id == id; });
    if (client == clients_.end())
        return;
    const std::optional<RestoreRequest> request = client->request;
    // Unhooked before its descriptor goes, and freed once the event that may be running for it
    // is over.
    client->readable->setEnabled(false);
    client->readable->deleteLater();
    ::close(client->socket);
    clients_.erase(client);
    if (request && isListening())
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
        const Descriptor socket(ConnectTo(name, static_cast<int>(deadline.remainingTime())));
        if (socket.get() >= 0) {
            if (listener != nullptr)
                *listener = PeerOf(socket.get());
            if (SendAll(socket.get(), request.Encode()) && AwaitAnswer(socket.get(), deadline))
                return true;
        }
        if (!deadline.hasExpired())
            QThread::msleep(50);
    }
    return false;
}

bool Answers(const QString& name, int timeoutMs) {
    const Descriptor socket(ConnectTo(name, timeoutMs));
    return socket.get() >= 0;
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
