// SPDX-License-Identifier: MIT
#include "shell/sound/cuefile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include "wavfixture.h"

namespace {

using shell_test::BadKind;

// A cue directory, a cue number and the full path CueFilePath should build from them.
struct PathCase {
    const char* directory;
    int cue;
    const char* expected;
};

// The cue number is padded to two digits, so 7 gives Brikka07.dat, and a trailing separator, even
// the lone one of /, is not doubled.
TEST(CueFilePath, JoinsWithExactlyOneSeparator) {
    const PathCase cases[] = {
        {"/opt/brikka", 7, "/opt/brikka/Brikka07.dat"},
        {"/opt/brikka/", 7, "/opt/brikka/Brikka07.dat"},
        {"/", 1, "/Brikka01.dat"},
        {"/usr/lib/brikka", 11, "/usr/lib/brikka/Brikka11.dat"},
        {"/a dir/with spaces", 10, "/a dir/with spaces/Brikka10.dat"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(sound::CueFilePath(QString::fromUtf8(c.directory), c.cue).toStdString(),
                  c.expected)
            << c.directory << " cue " << c.cue;
    }
}

// ValidWav(700) builds a sound whose length PlayableLengthMs reports back in whole milliseconds.
TEST(PlayableLengthMs, ReadsTheLengthOfAValidWav) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Brikka10.dat");
    ASSERT_TRUE(shell_test::WriteFile(path, shell_test::ValidWav(700)));
    EXPECT_EQ(sound::PlayableLengthMs(path), 700);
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
    EXPECT_EQ(sound::PlayableLengthMs(withList), 400);

    // The cut keeps the 44-byte header and 1600 bytes of sound. A result of 100 ms means
    // ValidWav's sound takes 16 bytes a millisecond, so the length comes from the bytes present
    // rather than the size the header declares.
    const QString cut = dir.filePath("cut.dat");
    ASSERT_TRUE(shell_test::WriteFile(cut, shell_test::ValidWav(400).left(44 + 1600)));
    EXPECT_EQ(sound::PlayableLengthMs(cut), 100);
}

// Every sample format a cue may come in decodes to the same mono 16-bit sound: full scale
// positive, half scale negative, silence.
struct FormatCase {
    // tag is the WAV format tag, 1 for integer samples and 3 for float; frames holds exactly three
    // frames of sample data.
    const char* name;
    quint16 tag;
    quint16 channels;
    quint16 bits;
    QByteArray frames;
    // Asks WavFile for the extensible form of the format header.
    bool extensible = false;
};

TEST(DecodeCue, EveryFormatGivesTheSameMonoSound) {
    const QByteArray float32("\x00\x00\x80\x3F\x00\x00\x00\xBF\x00\x00\x00\x00", 12);
    const FormatCase cases[] = {
        {"8 bit", 1, 1, 8, QByteArray("\xFF\x40\x80", 3)},
        {"16 bit", 1, 1, 16, QByteArray("\xFF\x7F\x00\xC0\x00\x00", 6)},
        {"24 bit", 1, 1, 24, QByteArray("\xFF\xFF\x7F\x00\x00\xC0\x00\x00\x00", 9)},
        {"32 bit", 1, 1, 32, QByteArray("\xFF\xFF\xFF\x7F\x00\x00\x00\xC0\x00\x00\x00\x00", 12)},
        {"float", 3, 1, 32, float32},
        {"stereo, both sides alike", 1, 2, 16,
         QByteArray("\xFF\x7F\xFF\x7F\x00\xC0\x00\xC0\x00\x00\x00\x00", 12)},
        {"extensible 16 bit", 1, 1, 16, QByteArray("\xFF\x7F\x00\xC0\x00\x00", 6), true},
        {"extensible float", 3, 1, 32, float32, true},
    };
    // Three frames at 11025 Hz, in any format and channel count, decode to three mono samples at
    // the same rate.
    for (const FormatCase& c : cases) {
        const auto decoded = sound::DecodeCue(
            shell_test::WavFile(c.tag, c.channels, 11025, c.bits, c.frames, c.extensible));
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded->sampleRate, 11025) << c.name;
        ASSERT_EQ(decoded->samples.size(), 3u) << c.name;
        // The 256 allows for formats whose full scale does not land exactly on 32767, such as 8
        // bit with its coarser steps.
        EXPECT_NEAR(decoded->samples[0], 32767, 256) << c.name;
        EXPECT_NEAR(decoded->samples[1], -16384, 1) << c.name;
        EXPECT_EQ(decoded->samples[2], 0) << c.name;
    }
}

// A file of hours at a low rate is accepted, but only the first seconds are kept.
TEST(DecodeCue, KeepsOnlyTheFirstSecondsOfAVeryLongSound) {
    // 1.5 hours of sound: lengthMs still reports all 5,400,000 ms, while only kMaxCueMs samples
    // are decoded.
    const auto decoded = sound::DecodeCue(shell_test::HoursLongWav(3 * 3600 / 2));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->lengthMs, 3600 * 1000 * 3 / 2);
    EXPECT_EQ(decoded->samples.size(), static_cast<size_t>(sound::kMaxCueMs));  // 1000 per second
}

// Four samples doubled in rate give eight; index 1 lies halfway between 0 and 1000, and index 6
// maps back to the last source sample. Halving gives two, and an equal rate returns the input as
// it was.
TEST(Resample, KeepsTheLengthAndTheShape) {
    const std::vector<std::int16_t> ramp{0, 1000, 2000, 3000};
    const auto up = sound::Resample(ramp, 11025, 22050);
    ASSERT_EQ(up.size(), 8u);
    EXPECT_EQ(up[1], 500);
    EXPECT_EQ(up[6], 3000);
    EXPECT_EQ(sound::Resample(ramp, 22050, 11025).size(), 2u);
    EXPECT_EQ(sound::Resample(ramp, 22050, 22050), ramp);
}

class BadCueFile : public ::testing::TestWithParam<BadKind> {};

TEST_P(BadCueFile, IsNotPlayable) {
    // Permission bits do not stop root, so the unreadable case would read.
    if (GetParam() == BadKind::Unreadable && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Brikka01.dat");
    ASSERT_TRUE(shell_test::MakeBad(GetParam(), path));
    // A FIFO without a writer would block a plain open(): the test then hangs into its timeout.
    EXPECT_FALSE(sound::PlayableLengthMs(path).has_value());
}

// One instance per bad kind, each named by shell_test::Name.
INSTANTIATE_TEST_SUITE_P(AllKinds, BadCueFile,
                         ::testing::Values(BadKind::Missing, BadKind::Empty, BadKind::Garbage,
                                           BadKind::TruncatedHeader, BadKind::NoSoundData,
                                           BadKind::UnknownFormat, BadKind::Directory,
                                           BadKind::Fifo, BadKind::Unreadable, BadKind::Huge),
                         [](const auto& info) {
                             return std::string(shell_test::Name(info.param));
                         });

}  // namespace
