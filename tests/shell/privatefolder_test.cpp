// SPDX-License-Identifier: MIT
#include "shell/privatefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

using shell::IsPrivateFolder;
using shell::UserFolder;

// The entry the game makes there: the socket, whose whole name must fit a socket's address.
const QString kEntry = QStringLiteral("brikka.socket");

// XDG_RUNTIME_DIR when it is private; else brikka-<uid> in the temporary directory, made private,
// where no other user can take that name first or swap the folder later; else a folder of this
// machine's in the user's own cache; else none at all, and the problem says why.
TEST(PrivateFolder, UserFolderFallsBackToAPrivateOneOrNone) {
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QByteArray savedHome = qgetenv("HOME");
    QTemporaryDir runtime;
    QTemporaryDir shared;  // /tmp's kind: everybody writes, only an entry's owner removes it
    QTemporaryDir open;    // everybody writes and removes
    QTemporaryDir home;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString own = shared.filePath(QStringLiteral("brikka-%1").arg(::geteuid()));
    const QString cache = QDir(home.path()).filePath(QStringLiteral(".cache"));
    auto inCache = [&cache](const QString& folder) {
        return QFileInfo(folder).absolutePath() == cache &&
               QFileInfo(folder).fileName().startsWith(QStringLiteral("brikka-"));
    };

    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(UserFolder(kEntry), runtime.path());

    for (const QByteArray& bad : {QByteArray(), QByteArray("relative"), QByteArray("/nonexistent"),
                                  QFile::encodeName(shared.path())}) {
        SCOPED_TRACE(bad.toStdString());
        qputenv("XDG_RUNTIME_DIR", bad);
        EXPECT_EQ(UserFolder(kEntry), own);
        EXPECT_TRUE(IsPrivateFolder(own));
    }

    // Somebody made the name first, as a folder others may use or as a link: the user's cache.
    QDir(own).removeRecursively();
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0733), 0);
    const QString fallback = UserFolder(kEntry);
    EXPECT_TRUE(inCache(fallback)) << fallback.toStdString();
    EXPECT_TRUE(IsPrivateFolder(fallback));
    QDir(own).removeRecursively();
    ASSERT_TRUE(QFile::link(runtime.path(), own));
    EXPECT_EQ(UserFolder(kEntry), fallback);
    QFile::remove(own);

    // A temporary folder where others may swap ours: not used at all.
    qputenv("TMPDIR", QFile::encodeName(open.path()));
    EXPECT_EQ(UserFolder(kEntry), fallback);
    EXPECT_TRUE(QDir(open.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // No home to fall back on either.
    qputenv("HOME", QFile::encodeName(runtime.filePath(QStringLiteral("no/such/home"))));
    QString problem;
    EXPECT_EQ(UserFolder(kEntry, &problem), QString());
    EXPECT_TRUE(problem.contains(open.path())) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("no/such/home"))) << problem.toStdString();

    for (const auto& [name, saved] :
         {std::pair{"XDG_RUNTIME_DIR", savedRuntime}, std::pair{"TMPDIR", savedTemp},
          std::pair{"HOME", savedHome}}) {
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}

}  // namespace
