// SPDX-License-Identifier: MIT
#include "shell/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace shell {

namespace {

// A folder whose entries no other user can remove, rename or replace: owned by this user or by
// root, and writable by nobody else, unless only an entry's owner may remove it there (the sticky
// bit, as on /tmp). A group that may write counts as others unless it is this user's own.
bool KeepsEntries(const struct stat& info) {
    if (!S_ISDIR(info.st_mode) || (info.st_uid != ::geteuid() && info.st_uid != 0))
        return false;
    const bool groupWrites = (info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid();
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0;
    return !(groupWrites || othersWrite) || (info.st_mode & S_ISVTX) != 0;
}

// Every folder on the way to path keeps its entries: nobody else can swap path, or a folder
// above it, for one of theirs.
bool SafeWayTo(const QString& path) {
    char resolved[PATH_MAX];
    const QByteArray above = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::realpath(above.constData(), resolved) == nullptr)
        return false;
    std::string at = resolved;
    for (;;) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0 || !KeepsEntries(info))
            return false;
        if (at == "/")
            return true;
        const std::size_t slash = at.find_last_of('/');
        at = slash == 0 ? std::string("/") : at.substr(0, slash);
    }
}

// An entry's full name must fit the system's address of a local socket.
bool Fits(const QString& folder, const QString& entry) {
    return QFile::encodeName(QDir(folder).filePath(entry)).size() <
           static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

// Makes the folder, private from the start, and takes it if it is (already) ours alone; a folder
// made here goes again at the end once empty. *error: why it could not be made, or 0.
bool TakeFolder(const QString& folder, const QString& entry, int* error) {
    const int made = ::mkdir(QFile::encodeName(folder).constData(), 0700);
    *error = made == 0 ? 0 : errno;
    if (IsPrivateFolder(folder) && Fits(folder, entry)) {
        if (made == 0)
            RemoveAtEnd(folder);
        return true;
    }
    if (made == 0)
        ::rmdir(QFile::encodeName(folder).constData());
    return false;
}

// This machine's name, as far as it may stand in a file name.
QString MachineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return QStringLiteral("localhost");
    QString safe = QString::fromLatin1(name).left(64);
    for (QChar& c : safe) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    }
    return safe;
}

// The user's name and home folder as the system's user list has them; empty where it has none.
struct Account {
    QString name;
    QString home;
};

Account ThisUser() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return {};
    }
    return {found->pw_name != nullptr ? QFile::decodeName(found->pw_name) : QString(),
            found->pw_dir != nullptr ? QFile::decodeName(found->pw_dir) : QString()};
}

QString HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return QDir::isAbsolutePath(home) ? home : ThisUser().home;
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
    return QDir::tempPath() + QStringLiteral("/runtime-") + ThisUser().name;
}

bool IsPrivateFolder(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 &&
           SafeWayTo(path);
}

QString UserFolder(const QString& entry, QString* problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime) && Fits(runtime, entry))
        return QDir::cleanPath(runtime);

    // brikka-<uid> in the temporary folder: only where no other user can take the name first or
    // swap the folder later.
    QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp))
        temp = QStringLiteral("/tmp");
    const QString own =
        QDir(temp).filePath(QStringLiteral("brikka-%1").arg(static_cast<qulonglong>(::geteuid())));
    int tempError = 0;
    const bool tempSafe = SafeWayTo(own);
    if (tempSafe && TakeFolder(own, entry, &tempError))
        return own;

    // Else in the user's own cache, one folder a machine: a home shared between machines holds
    // one copy's lock and socket for each.
    const QString home = HomeFolder();
    QString homeFolder;
    int homeError = 0;
    if (!home.isEmpty()) {
        const QString cache = QDir(home).filePath(QStringLiteral(".cache"));
        ::mkdir(QFile::encodeName(cache).constData(), 0700);
        homeFolder = QDir(cache).filePath(QStringLiteral("brikka-") + MachineName());
        if (TakeFolder(homeFolder, entry, &homeError))
            return homeFolder;
    }
    if (problem != nullptr) {
        // A folder that cannot be made (read-only, full) is named with the system's reason.
        auto why = [](const QString& folder, int error, bool safe) {
            if (folder.isEmpty())
                return QStringLiteral("there is no home folder");
            if (error != 0 && error != EEXIST)
                return QStringLiteral("%1 cannot be made: %2")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
            if (!safe)
                return QStringLiteral("%1 lies where other users may replace it").arg(folder);
            return QStringLiteral("%1 is not a directory of this user's alone").arg(folder);
        };
        *problem =
            QStringLiteral(
                "XDG_RUNTIME_DIR is not a directory of this user's alone, %1, "
                "and %2")
                .arg(why(own, tempError, tempSafe),
                     why(homeFolder, homeError, homeFolder.isEmpty() || SafeWayTo(homeFolder)));
    }
    return {};
}

}  // namespace shell
