// SPDX-License-Identifier: MIT
#include "shell/privatefolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell {

namespace {

// An entry's full name must fit the system's address of a local socket.
bool Fits(const QString& folder, const QString& entry) {
    return QFile::encodeName(QDir(folder).filePath(entry)).size() <
           static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

}  // namespace

bool IsPrivateFolder(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString UserFolder(const QString& entry, QString* problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime) && Fits(runtime, entry))
        return QDir::cleanPath(runtime);

    QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp))
        temp = QStringLiteral("/tmp");
    const QString own =
        QDir(temp).filePath(QStringLiteral("brikka-%1").arg(static_cast<qulonglong>(::geteuid())));
    // Made private from the start. One that exists already is used only if it is ours alone:
    // anybody may have made it first.
    const int made = ::mkdir(QFile::encodeName(own).constData(), 0700);
    const int error = errno;
    if (IsPrivateFolder(own) && Fits(own, entry))
        return own;
    if (problem != nullptr) {
        // A folder that cannot be made (read-only, full) is named with the system's reason.
        *problem = made != 0 && error != EEXIST
                       ? QStringLiteral("%1 cannot be made: %2")
                             .arg(own, QString::fromLocal8Bit(std::strerror(error)))
                       : QStringLiteral(
                             "neither XDG_RUNTIME_DIR nor %1 is a directory of this user's alone")
                             .arg(own);
    }
    return {};
}

}  // namespace shell
