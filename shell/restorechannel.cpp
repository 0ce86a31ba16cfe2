// SPDX-License-Identifier: MIT
#include "shell/restorechannel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace shell {

namespace {

// Every request begins so.
const QByteArray kRequestStart = QByteArrayLiteral("BRIKKA RESTORE ");
// A client that has not sent the whole request by then is dropped.
constexpr int kClientTimeoutMs = 2000;
// A real later copy is one client that speaks at once; more than this at once is a flood.
constexpr int kMaxClients = 16;

void Drop(QLocalSocket* client) {
    client->abort();
    client->deleteLater();
}

}  // namespace

RestoreListener::RestoreListener(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &RestoreListener::AcceptConnections);
}

RestoreListener::~RestoreListener() = default;

bool RestoreListener::Listen(const QString& name) {
    server_.close();
    QLocalServer::removeServer(name);
    return server_.listen(name);
}

void RestoreListener::Close() {
    server_.close();
    const QList<QLocalSocket*> clients = clients_;
    for (QLocalSocket* client : clients) {
        Drop(client);
    }
}

void RestoreListener::AcceptConnections() {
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

bool SendRestoreRequest(const QString& name, int timeoutMs, const RestoreRequest& request) {
    const QDeadlineTimer deadline(timeoutMs);
    // The running copy may hold the lock a moment before it listens: try again until the
    // deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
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

bool Answers(const QString& name, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

}  // namespace shell
