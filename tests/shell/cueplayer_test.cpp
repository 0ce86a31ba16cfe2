#include "shell/cueplayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include "wavfixture.h"

namespace {

using shell_test::BadKind;

bool HasSoundDevice() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Every cue file of the directory is bad, one kind per cue: the player is silent for each, and
// playing any cue, the goodbye cue included, returns.
TEST(CuePlayer, BadFilesAreSilence) {
    QTemporaryDir dir;
    const BadKind kinds[] = {
        BadKind::Missing,     BadKind::Empty,         BadKind::Garbage,   BadKind::TruncatedHeader,
        BadKind::NoSoundData, BadKind::UnknownFormat, BadKind::Directory, BadKind::Fifo,
        BadKind::Huge,        BadKind::Fifo,          BadKind::Huge};
    for (int cue = shell::kFirstCue; cue <= shell::kLastCue; ++cue) {
        ASSERT_TRUE(shell_test::MakeBad(kinds[cue - 1], shell::CueFilePath(dir.path(), cue)))
            << shell_test::Name(kinds[cue - 1]);
    }
    shell::CuePlayer player(dir.path());
    for (int cue = shell::kFirstCue; cue <= shell::kLastCue; ++cue) {
        EXPECT_FALSE(player.HasCue(cue)) << "cue " << cue;
        player.Play(static_cast<engine::Cue>(cue));
    }
}

TEST(CuePlayer, ValidFileIsPickedUpBesideBadOnes) {
    if (!HasSoundDevice()) {
        GTEST_SKIP() << "no sound device";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(
        shell_test::WriteFile(shell::CueFilePath(dir.path(), 4), shell_test::ValidWav(100)));
    ASSERT_TRUE(shell_test::MakeBad(BadKind::Fifo, shell::CueFilePath(dir.path(), 5)));
    shell::CuePlayer player(dir.path());
    EXPECT_TRUE(player.HasCue(4));
    EXPECT_FALSE(player.HasCue(5));
    EXPECT_FALSE(player.HasCue(3));
}

TEST(CuePlayer, NumbersOutsideTheTableAreSilence) {
    QTemporaryDir dir;
    for (int cue = shell::kFirstCue; cue <= shell::kLastCue; ++cue) {
        ASSERT_TRUE(
            shell_test::WriteFile(shell::CueFilePath(dir.path(), cue), shell_test::ValidWav(50)));
    }
    shell::CuePlayer player(dir.path());
    for (int cue : {-1, 0, 12, 99}) {
        EXPECT_FALSE(player.HasCue(cue)) << cue;
        player.Play(static_cast<engine::Cue>(cue));
    }
}

// Quick cues cut each other off; the goodbye cue after them still comes back once it is over.
TEST(CuePlayer, CuesInQuickSuccessionThenGoodbyeReturns) {
    if (!HasSoundDevice()) {
        GTEST_SKIP() << "no sound device";
    }
    QTemporaryDir dir;
    for (int cue = shell::kFirstCue; cue <= shell::kLastCue; ++cue) {
        ASSERT_TRUE(
            shell_test::WriteFile(shell::CueFilePath(dir.path(), cue), shell_test::ValidWav(200)));
    }
    shell::CuePlayer player(dir.path());
    for (int i = 0; i < 200; ++i) {
        player.Play(i % 2 == 0 ? engine::Cue::FastFallStep : engine::Cue::Landing);
    }
    player.PlayToEnd(engine::Cue::Goodbye);
    EXPECT_TRUE(player.HasCue(shell::kGoodbyeCue));
}

}  // namespace
