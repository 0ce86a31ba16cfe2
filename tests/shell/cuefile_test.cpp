#include "shell/cuefile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include "wavfixture.h"

namespace {

using shell_test::BadKind;

struct PathCase {
    const char* directory;
    int cue;
    const char* expected;
};

TEST(CueFilePath, JoinsWithExactlyOneSeparator) {
    const PathCase cases[] = {
        {"/opt/brikka", 7, "/opt/brikka/Brikka07.dat"},
        {"/opt/brikka/", 7, "/opt/brikka/Brikka07.dat"},
        {"/", 1, "/Brikka01.dat"},
        {"/usr/lib/brikka", 11, "/usr/lib/brikka/Brikka11.dat"},
        {"/a dir/with spaces", 10, "/a dir/with spaces/Brikka10.dat"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(shell::CueFilePath(QString::fromUtf8(c.directory), c.cue).toStdString(),
                  c.expected)
            << c.directory << " cue " << c.cue;
    }
}

TEST(PlayableLengthMs, ReadsTheLengthOfAValidWav) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Brikka10.dat");
    ASSERT_TRUE(shell_test::WriteFile(path, shell_test::ValidWav(700)));
    EXPECT_EQ(shell::PlayableLengthMs(path), 700);
}

TEST(PlayableLengthMs, SkipsChunksBeforeTheSoundAndPlaysWhatACutFileHas) {
    QTemporaryDir dir;
    QByteArray wav = shell_test::ValidWav(400);
    // An odd-sized chunk between the format and the sound, padded to an even length.
    wav.insert(36, QByteArray("LIST\x03\x00\x00\x00"
                              "abc\x00",
                              12));
    const QString withList = dir.filePath("list.dat");
    ASSERT_TRUE(shell_test::WriteFile(withList, wav));
    EXPECT_EQ(shell::PlayableLengthMs(withList), 400);

    const QString cut = dir.filePath("cut.dat");
    ASSERT_TRUE(shell_test::WriteFile(cut, shell_test::ValidWav(400).left(44 + 1600)));
    EXPECT_EQ(shell::PlayableLengthMs(cut), 100);
}

class BadCueFile : public ::testing::TestWithParam<BadKind> {};

TEST_P(BadCueFile, IsNotPlayable) {
    if (GetParam() == BadKind::Unreadable && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Brikka01.dat");
    ASSERT_TRUE(shell_test::MakeBad(GetParam(), path));
    // A FIFO without a writer would block a plain open(): the test then hangs into its timeout.
    EXPECT_FALSE(shell::PlayableLengthMs(path).has_value());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, BadCueFile,
                         ::testing::Values(BadKind::Missing, BadKind::Empty, BadKind::Garbage,
                                           BadKind::TruncatedHeader, BadKind::NoSoundData,
                                           BadKind::UnknownFormat, BadKind::Directory,
                                           BadKind::Fifo, BadKind::Unreadable, BadKind::Huge),
                         [](const auto& info) {
                             return std::string(shell_test::Name(info.param));
                         });

}  // namespace
