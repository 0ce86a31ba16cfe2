// One copy of the game per user. The first copy to take the lock file goes on and listens on a
// local socket; a later copy asks it, through that socket, to bring its window back, and ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace shell {

class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    // The one request the first copy acts on.
    static const QByteArray kRestoreRequest;

    // directory holds the lock file and the socket; it must belong to the user alone.
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime directory, private to the user.
    static QString UserDirectory();

    // Takes the lock: true when this is the first copy, which then starts listening. A lock left
    // behind by a copy that crashed does not count.
    bool Claim();

    // From a later copy: sends the restore request to the first one, waiting at most timeoutMs
    // in all. False when the first copy could not be reached.
    bool SendRestoreRequest(int timeoutMs);

    QString serverName() const;

  signals:
    // The exact restore request arrived.
    void restoreRequested();

  private:
    void AcceptConnections();

    QString directory_;
    QLockFile lock_;
    // Before the server: its clients report their end here while the server goes away.
    QList<QLocalSocket*> clients_;  // connected, request not yet complete
    QLocalServer server_;
};

}  // namespace shell
