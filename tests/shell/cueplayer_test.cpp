// SPDX-License-Identifier: MIT
#include "shell/sound/cueplayer.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "shell/sound/pulseoutput.h"
#include "wavfixture.h"

namespace {

using shell_test::BadKind;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the player asked of its output.
struct OutputLog {
    int sampleRate = 0;
    std::vector<std::span<const std::int16_t>> started;
    std::vector<Clock::duration> waits;  // deadline of each WaitForEnd, from the call
};

// An output that hears nothing and never finishes a cue: WaitForEnd always runs to its deadline.
class NeverEndingOutput final : public sound::CueOutput {
  public:
    explicit NeverEndingOutput(OutputLog& log) : log_(log) {}
    void Start(std::span<const std::int16_t> samples) override { log_.started.push_back(samples); }
    void WaitForEnd(Clock::time_point deadline) override {
        log_.waits.push_back(deadline - Clock::now());
    }

  private:
    OutputLog& log_;
};

sound::CuePlayer::OutputFactory Recording(OutputLog& log) {
    return [&log](int sampleRate) {
        log.sampleRate = sampleRate;
        return std::make_unique<NeverEndingOutput>(log);
    };
}

void WriteAllCues(const QString& dir, int lengthMs, int sampleRate = 8000) {
    for (int cue = sound::kFirstCue; cue <= sound::kLastCue; ++cue) {
        ASSERT_TRUE(shell_test::WriteFile(sound::CueFilePath(dir, cue),
                                          shell_test::ValidWav(lengthMs, sampleRate)));
    }
}

// Every cue file of the directory is bad, one kind per cue: the player keeps none, opens no
// output at all, and every cue, the goodbye cue included, returns at once.
TEST(CuePlayer, BadFilesAreSilenceWithoutAnyOutput) {
    QTemporaryDir dir;
    const BadKind kinds[] = {
        BadKind::Missing,     BadKind::Empty,         BadKind::Garbage,   BadKind::TruncatedHeader,
        BadKind::NoSoundData, BadKind::UnknownFormat, BadKind::Directory, BadKind::Fifo,
        BadKind::Huge,        BadKind::Fifo,          BadKind::Huge};
    for (int cue = sound::kFirstCue; cue <= sound::kLastCue; ++cue) {
        ASSERT_TRUE(shell_test::MakeBad(kinds[cue - 1], sound::CueFilePath(dir.path(), cue)))
            << shell_test::Name(kinds[cue - 1]);
    }
    OutputLog log;
    sound::CuePlayer player(dir.path(), Recording(log));
    for (int cue = sound::kFirstCue; cue <= sound::kLastCue; ++cue) {
        EXPECT_FALSE(player.HasCue(static_cast<engine::Cue>(cue))) << "cue " << cue;
        player.Play(static_cast<engine::Cue>(cue));
    }
    player.PlayToEnd(engine::Cue::Goodbye);
    EXPECT_EQ(log.sampleRate, 0) << "an output was opened for no cue";
}

// Good files beside bad ones play; numbers outside the table, and bad cues, are silence. Files
// at other rates are brought to the highest one.
TEST(CuePlayer, PlaysTheGoodFilesBesideBadOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(
        shell_test::WriteFile(sound::CueFilePath(dir.path(), 4), shell_test::ValidWav(100, 22050)));
    ASSERT_TRUE(
        shell_test::WriteFile(sound::CueFilePath(dir.path(), 6), shell_test::ValidWav(100, 11025)));
    ASSERT_TRUE(shell_test::MakeBad(BadKind::Fifo, sound::CueFilePath(dir.path(), 5)));
    OutputLog log;
    sound::CuePlayer player(dir.path(), Recording(log));
    EXPECT_EQ(log.sampleRate, 22050);
    EXPECT_TRUE(player.HasCue(engine::Cue::Landing));
    EXPECT_TRUE(player.HasCue(engine::Cue::Move));
    for (int cue : {-1, 0, 3, 5, 12, 99}) {
        EXPECT_FALSE(player.HasCue(static_cast<engine::Cue>(cue))) << cue;
        player.Play(static_cast<engine::Cue>(cue));
    }
    EXPECT_TRUE(log.started.empty());
    player.Play(engine::Cue::Move);
    ASSERT_EQ(log.started.size(), 1u);
    EXPECT_EQ(log.started[0].size(), 2204u) << "100 ms at 11025 Hz, played at 22050 Hz";
}

// A fast drop restarts cue 02 on every step: each Play starts it again from its beginning, and a
// new cue replaces the one before it.
TEST(CuePlayer, EveryPlayStartsTheCueAgainFromItsBeginning) {
    QTemporaryDir dir;
    WriteAllCues(dir.path(), 200);
    OutputLog log;
    sound::CuePlayer player(dir.path(), Recording(log));
    for (int i = 0; i < 50; ++i) {
        player.Play(engine::Cue::FastFallStep);
    }
    player.Play(engine::Cue::Landing);
    ASSERT_EQ(log.started.size(), 51u);
    const auto fast = log.started.front();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(log.started[i].data(), fast.data());
        EXPECT_EQ(log.started[i].size(), 1600u);
    }
    EXPECT_NE(log.started.back().data(), fast.data());
}

// The goodbye cue holds the program for its length and a margin, and never longer than the bound,
// whatever the file holds (here hours of sound) or the output does (here it never ends).
TEST(CuePlayer, GoodbyeWaitIsBounded) {
    struct Case {
        const char* name;
        QByteArray file;
        Clock::duration atLeast;
        Clock::duration atMost;
    };
    const Case cases[] = {
        {"700 ms", shell_test::ValidWav(700), 700ms,
         700ms + std::chrono::milliseconds(sound::kPlayToEndMarginMs)},
        {"hours long", shell_test::HoursLongWav(2 * 3600), 2000ms,
         std::chrono::milliseconds(sound::kMaxPlayToEndMs)},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(shell_test::WriteFile(
            sound::CueFilePath(dir.path(), static_cast<int>(engine::Cue::Goodbye)), c.file));
        OutputLog log;
        sound::CuePlayer player(dir.path(), Recording(log));
        player.PlayToEnd(engine::Cue::Goodbye);
        ASSERT_EQ(log.waits.size(), 1u) << c.name;
        EXPECT_GE(log.waits[0], c.atLeast) << c.name;
        EXPECT_LE(log.waits[0], c.atMost) << c.name;
    }
}

// The real output where there is no server to talk to, one that takes the connection and never
// answers, or a client configuration that blocks whoever reads it: nothing the caller does waits
// for it. Each case would hang for 30 s and more (or for good) if anything did; the bound here is
// far below that and far above any honest run.
class SilentServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // A socket that takes connections (the kernel queues them) and never says a word.
        path_ = dir_.filePath("native").toStdString();
        hung_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(hung_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path_.size(), sizeof address.sun_path);
        path_.copy(address.sun_path, path_.size());
        ASSERT_EQ(::bind(hung_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(hung_, 16), 0);
    }
    void TearDown() override {
        if (hung_ >= 0) {
            ::close(hung_);
        }
    }

    QTemporaryDir dir_;
    std::string path_;
    int hung_ = -1;
};

// Plays at the output the way the game does, and says whether the caller came back in time.
void PlayLikeTheGame(const std::string& server, const std::string& what) {
    const std::vector<std::int16_t> cue(22050 / 2, 1000);
    const auto started = Clock::now();
    {
        sound::PulseOutput output(22050, server);
        for (int i = 0; i < 300; ++i) {
            output.Start(cue);
        }
        output.WaitForEnd(Clock::now() + 10s);
        EXPECT_FALSE(output.Ready()) << what;
    }
    EXPECT_LT(Clock::now() - started, 3s) << what;
}

TEST_F(SilentServer, NothingWaitsForAMissingOrHungServer) {
    PlayLikeTheGame("unix:" + path_, "a hung server");
    PlayLikeTheGame("unix:" + path_ + ".missing", "no server");
}

// The client library reads its cookie while it connects; a FIFO that nobody writes to holds the
// sound thread there for good (the library holds its loop's lock meanwhile).
TEST_F(SilentServer, NothingWaitsForACookieThatNeverComesIn) {
    const std::string cookie = dir_.filePath("cookie").toStdString();
    ASSERT_EQ(::mkfifo(cookie.c_str(), 0600), 0);
    ASSERT_EQ(::setenv("PULSE_COOKIE", cookie.c_str(), 1), 0);
    PlayLikeTheGame("unix:" + path_, "a cookie FIFO");
    ::unsetenv("PULSE_COOKIE");
    // Let the forsaken sound thread go on: it reads an empty cookie and finds a hung server.
    const int writer = ::open(cookie.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
        ::close(writer);
    }
}

// With a real sound server (the tests' session has one), the output opens its stream beside the
// caller, and the end of the cue started last is seen once it has been played, whatever came
// before it: nothing (the stream closed), the same cue started over and over, or another cue that
// still sounds.
TEST(PulseOutput, HearsTheLastCueToItsEnd) {
    if (std::getenv("PULSE_SERVER") == nullptr) {
        GTEST_SKIP() << "no sound server in this session";
    }
    const std::vector<std::int16_t> cue(22050 / 5, 1000);       // 200 ms
    const std::vector<std::int16_t> longCue(22050 * 2, -1000);  // 2 s
    sound::PulseOutput output(22050);
    const auto deadline = Clock::now() + 20s;
    while (!output.Ready() && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(output.Ready());
    for (const char* before : {"nothing", "the same cue", "a long cue"}) {
        if (before == std::string("the same cue")) {
            for (int i = 0; i < 20; ++i) {
                output.Start(cue);
                std::this_thread::sleep_for(7ms);
            }
        } else if (before == std::string("a long cue")) {
            output.Start(longCue);
            std::this_thread::sleep_for(300ms);
        }
        const auto started = Clock::now();
        output.Start(cue);
        output.WaitForEnd(started + 20s);
        const auto waited = Clock::now() - started;
        // It cannot have been played faster than it lasts.
        EXPECT_GE(waited, 150ms) << "after " << before;
        EXPECT_LT(waited, 10s) << "the cue's end was never seen, after " << before;
        std::this_thread::sleep_for(500ms);
    }
}

}  // namespace
