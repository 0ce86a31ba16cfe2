// SPDX-License-Identifier: MIT
// The stream's decisions, told what a stand-in server says: a cue while the stream opens, no
// server, a server that stops answering, an answer that crossed a write or was taken late, the cue
// that replaces another, PipeWire's early underflow, and the end of a cue waited for.
#include "shell/sound/cuestream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sound::Alarm;
using sound::CueRequest;
using sound::CueStream;
using sound::CueTimeline;
using sound::Frame;
using sound::Micros;
using sound::ServerLink;
using sound::TimingReply;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Written {
    Frame from, until, seek;
    bool whereRead;
};

// The server as the stream sees it, with what it was asked to do.
class FakeLink final : public ServerLink {
  public:
    Stage stage() const override { return stage_; }
    bool hasStream() const override { return stream_; }
    Micros Now() const override { return now_; }
    Clock::time_point CallerNow() const override { return callerNow_; }
    void Connect() override { ++connects_; }
    void OpenStream() override {
        stream_ = true;
        ++opens_;
    }
    void CloseStream() override { stream_ = false; }
    Frame Writable() const override { return writable_; }
    Frame Write(const CueTimeline&, Frame from, Frame until, Frame seek, bool whereRead) override {
        writes_.push_back({from, until, seek, whereRead});
        return until;
    }
    void Cork(bool cork) override { corks_.push_back(cork); }
    void AskTiming() override { ++asks_; }
    void WakeAt(Alarm alarm, Micros at) override {
        (alarm == Alarm::Heard ? heardAt_ : alarm == Alarm::Quiet ? quietAt_ : topUpAt_) = at;
    }
    void Heard(std::uint64_t serial) override { heard_.push_back(serial); }

    Stage stage_ = Stage::None;
    bool stream_ = false;
    Micros now_ = 10'000'000;
    Clock::time_point callerNow_ = Clock::time_point{} + 100s;
    Frame writable_ = 1'000'000;
    int connects_ = 0, opens_ = 0, asks_ = 0;
    std::vector<Written> writes_;
    std::vector<bool> corks_;
    std::vector<std::uint64_t> heard_;
    Micros heardAt_ = 0, quietAt_ = 0, topUpAt_ = 0;
};

const std::vector<std::int16_t> kCue(2205, 1000);  // 100 ms

CueStream::Settings Settings() {
    CueStream::Settings settings;
    settings.sampleRate = 22050;
    return settings;
}

CueRequest Cue(std::uint64_t serial, Clock::time_point at, bool awaited = false) {
    return {kCue, at, serial, awaited};
}

TimingReply Reply(Frame read, Frame write, Micros at) {
    TimingReply reply;
    reply.read = read;
    reply.write = write;
    reply.outputDelay = 15'000;
    reply.transport = 300;
    reply.configuredDelay = 20'000;
    reply.at = at;
    return reply;
}

// An open stream that has just played a cue after silence, 10 ms ago.
struct Playing {
    FakeLink link;
    CueStream stream{link, Settings()};
    Playing() {
        link.stage_ = ServerLink::Stage::Open;
        link.stream_ = true;
        stream.StreamOpened();
        stream.Replied(true, Reply(0, 0, link.now_));
        stream.Asked(Cue(1, link.callerNow_));
        link.now_ += 10'000;
        link.writes_.clear();
    }
};

TEST(CueStream, ACueWhileTheStreamOpensPlaysOnlyIfStillFresh) {
    for (const auto& [wait, plays] : {std::pair{300ms, true}, std::pair{1500ms, false}}) {
        FakeLink link;
        CueStream stream(link, Settings());
        link.stage_ = ServerLink::Stage::Connecting;
        stream.Asked(Cue(1, link.callerNow_));
        EXPECT_TRUE(link.writes_.empty());
        link.callerNow_ += wait;
        link.stage_ = ServerLink::Stage::Open;
        link.stream_ = true;
        stream.StreamOpened();
        EXPECT_EQ(!link.writes_.empty(), plays) << wait.count();
        EXPECT_EQ(link.heard_.empty(), plays) << wait.count();
    }
}

// Without a server a cue is silence at once, and a connection is tried again at most every second.
TEST(CueStream, WithoutAServerACueIsSilenceAndTheNextTryWaitsASecond) {
    FakeLink link;
    CueStream stream(link, Settings());
    stream.Start(link.callerNow_);
    EXPECT_EQ(link.connects_, 1);
    stream.Asked(Cue(1, link.callerNow_ + 500ms));
    EXPECT_EQ(link.connects_, 1);
    EXPECT_EQ(link.heard_, std::vector<std::uint64_t>{1});
    stream.Asked(Cue(2, link.callerNow_ + 1200ms));
    EXPECT_EQ(link.connects_, 2);
}

// Sound written to a server that said nothing for seconds (stopped) is not piled up further.
TEST(CueStream, AServerSilentSinceSoundWasWrittenIsGivenNoMore) {
    Playing p;
    p.link.now_ += 4'000'000;
    p.stream.Asked(Cue(2, p.link.callerNow_ + 4s));
    EXPECT_TRUE(p.link.writes_.empty());
    EXPECT_EQ(p.link.heard_, std::vector<std::uint64_t>{2});
}

// The silence after a cue is written a little ahead of the server at a time, as it plays, up to
// the end of the run-on.
TEST(CueStream, TheSilenceAfterACueIsWrittenAheadAsTheServerPlays) {
    Playing p;
    EXPECT_GT(p.link.topUpAt_, 0u);
    Frame written = 441 + 2205 + 22050 * 3 / 10;
    const Frame end = 441 + 2205 + 22050 * 5 / 2;
    while (written < end) {
        p.link.writes_.clear();
        p.stream.Woken(Alarm::TopUp);
        ASSERT_EQ(p.link.writes_.size(), 1u);
        EXPECT_EQ(p.link.writes_[0].from, written);
        EXPECT_EQ(p.link.writes_[0].until, std::min(written + 22050 * 15 / 100, end));
        written = p.link.writes_[0].until;
    }
    p.link.writes_.clear();
    p.stream.Woken(Alarm::TopUp);
    EXPECT_TRUE(p.link.writes_.empty());
}

// A cue while another sounds waits for the server's answer and goes where it has not yet read,
// written back over what was written, fading the cue it cuts.
TEST(CueStream, AReplacingCueGoesWhereTheServerHasNotRead) {
    Playing p;
    p.stream.Asked(Cue(2, p.link.callerNow_ + 10ms));
    EXPECT_TRUE(p.link.writes_.empty());
    ASSERT_EQ(p.link.asks_, 2);
    const Frame written = 441 + 2205 + 22050 * 3 / 10;  // silence ahead, the cue, the lead
    p.stream.Replied(true, Reply(1000, written, p.link.now_));
    ASSERT_EQ(p.link.writes_.size(), 1u);
    EXPECT_EQ(p.link.writes_[0].from, 1000);
    EXPECT_EQ(p.link.writes_[0].seek, 1000 - written);
    EXPECT_FALSE(p.link.writes_[0].whereRead);
}

// How old the server's answer may be is judged from when the question went out: one taken late
// by the sound thread may be older than the server's next block, which the cue then follows.
TEST(CueStream, AnAnswerTakenLateIsAsOldAsTheQuestion) {
    for (const auto& [roundTrip, ahead] : {std::pair{300, 0}, std::pair{2'900, 441}}) {
        Playing p;
        p.stream.Asked(Cue(2, p.link.callerNow_ + 10ms));
        p.link.now_ += static_cast<Micros>(roundTrip);
        TimingReply reply = Reply(1000, 441 + 2205 + 22050 * 3 / 10, p.link.now_);
        reply.outputDelay = 3'400;
        reply.transport = 235;
        p.stream.Replied(true, reply);
        ASSERT_EQ(p.link.writes_.size(), 1u) << roundTrip;
        EXPECT_EQ(p.link.writes_[0].from, 1000 + ahead) << roundTrip;
    }
}

// An answer that crossed a write says nothing certain of where the server reads: the cue waits
// for the next one instead of covering the cue before from the server's read position.
TEST(CueStream, AnAnswerThatCrossedAWriteIsAskedAgain) {
    Playing p;
    // Once the first cue is surely taken, the next goes where the server reads: how that count
    // relates to ours is unknown until the server answers.
    p.link.now_ += 300'000;
    p.stream.Asked(Cue(2, p.link.callerNow_ + 300ms));
    ASSERT_EQ(p.link.writes_.size(), 1u);
    EXPECT_TRUE(p.link.writes_[0].whereRead);
    p.link.writes_.clear();
    p.link.now_ += 10'000;
    p.stream.Asked(Cue(3, p.link.callerNow_ + 310ms));
    TimingReply crossed = Reply(1000, 0, p.link.now_);
    crossed.write.reset();
    const int asks = p.link.asks_;
    p.stream.Replied(true, crossed);
    EXPECT_TRUE(p.link.writes_.empty());
    EXPECT_EQ(p.link.asks_, asks + 1);
    // A failed question does not wait: the cue goes where the server reads.
    p.stream.Replied(false, std::nullopt);
    ASSERT_EQ(p.link.writes_.size(), 1u);
    EXPECT_TRUE(p.link.writes_[0].whereRead);
}

// PipeWire says it ran dry up to a block before the end of what was written: before the cue's
// end that is a gap to feed, after it the end of the program.
TEST(CueStream, RunningDryBeforeTheCuesEndIsAGap) {
    Playing p;
    p.stream.Underflow(441 + 1000);
    EXPECT_TRUE(p.link.corks_.empty() || !p.link.corks_.back());
    EXPECT_TRUE(p.link.heard_.empty());
    p.stream.Underflow(441 + 2205 + 100);
    ASSERT_FALSE(p.link.corks_.empty());
    EXPECT_TRUE(p.link.corks_.back());
    EXPECT_EQ(p.link.heard_, std::vector<std::uint64_t>{1});
}

// A cue waited for ends after a short pad, and is heard once the server has read it and its
// output played it.
TEST(CueStream, TheEndOfACueWaitedForIsTimedFromTheServersAnswer) {
    Playing p;
    p.stream.Asked(Cue(1, p.link.callerNow_, true));  // the same cue, now waited for
    const Frame end = 441 + 2205;
    p.stream.Replied(true, Reply(441, end + 1102, p.link.now_));  // written to the pad's end
    // From read 441 to the cue's end: 100 ms, the output 15 ms behind, less the way here, and
    // the margin.
    EXPECT_NEAR(static_cast<double>(p.link.heardAt_),
                static_cast<double>(p.link.now_ - 300 + 100'000 + 15'000 + 10'000), 100);
    p.link.now_ = p.link.heardAt_;
    p.stream.Woken(Alarm::Heard);
    EXPECT_EQ(p.link.heard_, std::vector<std::uint64_t>{1});
}

}  // namespace
