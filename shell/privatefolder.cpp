// SPDX-License-Identifier: MIT
#include "shell/privatefolder.h"

#include <QDir>
#include <QFile>

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace shell {

namespace {

// An entry's full name must fit the system's address of a local socket.
bool Fits(const QString& folder, const QString& entry) {
    return QFile::encodeName(QDir(folder).filePath(entry)).size() <
           static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

// The folders to remove at the end, held as plain values for an exit handler.
struct MadeFolder {
    char path[PATH_MAX] = {};
    dev_t device = 0;
    ino_t inode = 0;
};
MadeFolder gMade[4];
size_t gMadeCount = 0;

void RemoveMadeFolders() {
    for (size_t i = gMadeCount; i-- > 0;) {
        struct stat info {};
        if (::lstat(gMade[i].path, &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_dev == gMade[i].device && info.st_ino == gMade[i].inode) {
            // Fails, as it should, when anything lies in it.
            ::rmdir(gMade[i].path);
        }
    }
    gMadeCount = 0;
}

}  // namespace

void RemoveAtEnd(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (gMadeCount == std::size(gMade) || name.size() >= PATH_MAX ||
        ::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return;
    }
    if (gMadeCount == 0)
        std::atexit(RemoveMadeFolders);
    MadeFolder& made = gMade[gMadeCount++];
    std::memcpy(made.path, name.constData(), static_cast<size_t>(name.size()) + 1);
    made.device = info.st_dev;
    made.inode = info.st_ino;
}

QString QtsOwnRuntimeFolder() {
    // Named as QStandardPaths names it: runtime-<user name> in the temporary folder.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    QString user;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        user = QFile::decodeName(found->pw_name);
    }
    return QDir::tempPath() + QStringLiteral("/runtime-") + user;
}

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
    if (IsPrivateFolder(own) && Fits(own, entry)) {
        if (made == 0)
            RemoveAtEnd(own);
        return own;
    }
    if (made == 0)
        ::rmdir(QFile::encodeName(own).constData());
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
