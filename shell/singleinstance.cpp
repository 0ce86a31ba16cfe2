#include "shell/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace shell {

namespace {

// A client that has not sent the whole request by then is dropped.
constexpr int kClientTimeoutMs = 2000;
// A real later copy is one client that speaks at once; more than this at once is a flood.
constexpr int kMaxClients = 16;

void Drop(QLocalSocket* client) {
    client->abort();
    client->deleteLater();
}

}  // namespace

const QByteArray SingleInstance::kRestoreRequest = QByteArrayLiteral("BRIKKA RESTORE 1\n");

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent),
      directory_(directory),
      lock_(QDir(directory).filePath(QStringLiteral("brikka.lock"))) {
    // A lock is stale only when its holder is gone; the first copy may run for days.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::UserDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::serverName() const {
    return QDir(directory_).filePath(QStringLiteral("brikka.socket"));
}

bool SingleInstance::Claim() {
    if (!lock_.tryLock(0)) {
        return false;
    }
    // Holding the lock, any socket file left here belongs to a copy that is gone.
    QLocalServer::removeServer(serverName());
    // Without a server the game still runs; later copies then just end.
    server_.listen(serverName());
    return true;
}

bool SingleInstance::SendRestoreRequest(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The first copy may hold the lock a moment before it listens: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kRestoreRequest);
            const bool sent =
                socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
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
            // Read no more than the request can hold; anything longer is not the request.
            received->append(client->read(kRestoreRequest.size() + 1 - received->size()));
            const bool exact = *received == kRestoreRequest;
            if (exact || !kRestoreRequest.startsWith(*received)) {
                Drop(client);
            }
            if (exact) {
                emit restoreRequested();
            }
        });
        QTimer::singleShot(kClientTimeoutMs, client, [client] { Drop(client); });
    }
}

}  // namespace shell
