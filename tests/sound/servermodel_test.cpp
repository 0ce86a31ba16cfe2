// SPDX-License-Identifier: MIT
// Where a cue goes, told only what was written and what the server replied: after silence, while
// a cue sounds, in a burst, with a reply that took long, in the server's last block, a cue that
// follows one gone a block ahead, and when the server stops answering.
#include "shell/sound/servermodel.h"

#include <gtest/gtest.h>

namespace {

using sound::Frame;
using sound::Micros;
using sound::Placement;
using sound::ServerModel;
using sound::TimingReply;

constexpr int kRate = 22050;
constexpr Frame PerMs(double ms) {
    return static_cast<Frame>(ms * kRate / 1000);
}

ServerModel::Settings Settings() {
    ServerModel::Settings settings;
    settings.sampleRate = kRate;
    settings.latency = 20'000;
    settings.maxPreroll = 25'000;
    settings.leastHeard = 12'000;
    return settings;
}

// A reply that says the server reads at `read` of its count, with the output that far behind.
TimingReply Reply(Frame read, Frame write, Micros at, Micros outputDelay = 15'000,
                  Micros transport = 300) {
    TimingReply reply;
    reply.read = read;
    reply.write = write;
    reply.outputDelay = outputDelay;
    reply.transport = transport;
    reply.configuredDelay = 20'000;
    reply.at = at;
    return reply;
}

TEST(ServerModel, WhereACueGoesByWhatPlays) {
    struct Case {
        const char* name;
        bool pipeWire;
        bool playing;
        Micros askedAfterCue;  // since the cue before began
        Placement::Kind kind;
        Frame preroll;
    };
    const Case cases[] = {
        {"after silence on PulseAudio: a block of silence ahead", false, false, 0,
         Placement::Kind::AfterSilence, PerMs(20)},
        {"after silence on PipeWire: none", true, false, 0, Placement::Kind::AfterSilence, 0},
        {"while a cue sounds: the server says where", false, true, 10'000,
         Placement::Kind::AskFirst, 0},
        {"once the cue is surely taken: where the server reads", false, true, 2'000'000,
         Placement::Kind::WhereRead, 0},
    };
    for (const Case& c : cases) {
        ServerModel model(Settings());
        model.Opened();
        model.SetPipeWire(c.pipeWire);
        const Frame written = PerMs(300);
        model.Wrote(written);
        if (c.playing) {
            model.Started();
            model.CueBegins(PerMs(20), PerMs(120), 0, true, 1'000'000);
        }
        const Placement placement = model.Place(1'000'000 + c.askedAfterCue);
        EXPECT_EQ(placement.kind, c.kind) << c.name;
        EXPECT_EQ(placement.preroll, c.preroll) << c.name;
    }
}

// A cue after silence (a turn after a pause) and another 30 ms later, before the server has
// reached the first: the first is still heard from its start, not replaced whole.
TEST(ServerModel, ACueAfterSilenceIsHeardBeforeALaterCueCutsIt) {
    ServerModel model(Settings());
    model.Opened();
    const Frame start = PerMs(20);  // after the silence ahead of it
    model.Started();
    model.Wrote(PerMs(400));
    model.CueBegins(start, start + PerMs(150), 0, true, 1'000'000);
    const TimingReply reply =
        Reply(PerMs(5), PerMs(400), 1'030'000);  // the uncork still on its way
    ASSERT_TRUE(model.Replied(reply));
    const Frame at = model.ReplaceAt(reply, PerMs(400));
    EXPECT_GE(at, start + PerMs(12));
    EXPECT_LT(at, start + PerMs(20));
    // The cue that took its place sounds for as long as it was the latest (7 ms) before the next
    // cuts it, though the server reads before that.
    model.CueBegins(at, at + 66 + PerMs(80), PerMs(5), false, 1'031'000);
    EXPECT_EQ(model.ReplaceAt(Reply(PerMs(35), PerMs(400), 1'038'000), PerMs(400)), at + PerMs(7));
}

// A cue that went a block ahead of the server (its output was in its last block; a move) and a
// cue 17 ms later (the next fall step), when the server reads short of the first: the first is
// not covered whole, but sounds for as long as it was the latest, up to 12 ms.
TEST(ServerModel, NoCueIsCoveredBeforeItSounds) {
    struct Case {
        const char* name;
        Micros after;  // the second cue after the first
        Frame read;    // where the server reads then, against the first cue's place
        Frame expected;
    };
    const Case cases[] = {
        {"17 ms later, the server short of the first", 17'000, -PerMs(3), PerMs(12)},
        {"9 ms later", 9'000, -PerMs(15), PerMs(9)},
        {"the server past the first's least heard", 30'000, PerMs(14), PerMs(14)},
    };
    for (const Case& c : cases) {
        ServerModel model(Settings());
        model.Opened();
        model.Started();
        model.Wrote(PerMs(2000));
        model.CueBegins(PerMs(100), PerMs(900), PerMs(100), false, 1'000'000);
        const TimingReply last = Reply(PerMs(400), PerMs(2000), 1'500'000, 1'000, 200);
        ASSERT_TRUE(model.Replied(last)) << c.name;
        const Frame first = model.ReplaceAt(last, PerMs(2000));
        ASSERT_EQ(first, PerMs(400) + PerMs(20)) << c.name;  // a block ahead
        model.CueBegins(first, first + PerMs(25), PerMs(400), false, 1'500'000);
        const TimingReply next =
            Reply(first + c.read, PerMs(2000), 1'500'000 + c.after, 15'000, 200);
        ASSERT_TRUE(model.Replied(next)) << c.name;
        EXPECT_EQ(model.ReplaceAt(next, PerMs(2000)), first + c.expected) << c.name;
    }
}

// The fast fall's steps, 7 ms apart, while the server's read position stands still: each step
// either sounds before the next cuts it, or (held back itself) is covered by the next where it
// was placed; none goes back over one that sounds, and none goes further than the step after the
// first.
TEST(ServerModel, InABurstTheDelayDoesNotAddUp) {
    ServerModel model(Settings());
    model.Opened();
    model.Started();
    model.Wrote(PerMs(2000));
    const Frame read = PerMs(400);
    model.CueBegins(read, read + PerMs(15), read, false, 1'000'000);  // where the server read
    const Frame expected[] = {read + PerMs(7), read + PerMs(7), read + PerMs(7)};
    Micros now = 1'000'000;
    for (const Frame place : expected) {
        now += 7'000;
        const TimingReply reply = Reply(read, PerMs(2000), now, 15'000, 200);
        ASSERT_TRUE(model.Replied(reply));
        const Frame at = model.ReplaceAt(reply, PerMs(2000));
        EXPECT_EQ(at, place);
        model.CueBegins(at, at + PerMs(15), read, false, now);
    }
}

// Where a replacing cue goes: where the server reads, a block further when the server takes its
// next block before our samples arrive, never beyond what was written.
TEST(ServerModel, AReplacingCueGoesWhereTheServerHasNotYetRead) {
    struct Case {
        const char* name;
        bool pipeWire;
        Micros outputDelay;
        Micros transport;
        Micros roundTrip;  // from the question to the answer by our clock; 0: not known
        Frame expected;
    };
    const Frame read = PerMs(200);
    const Case cases[] = {
        {"output well ahead", false, 15'000, 300, 0, read},
        {"in the server's last block", false, 1'500, 300, 0, read + PerMs(20)},
        {"a reply long on its way", false, 15'000, 9'000, 0, read + PerMs(20)},
        {"the next block 3.4 ms on, the answer back at once", false, 3'400, 235, 500, read},
        // The server's next block came before the samples: the cue lost its first 17 ms.
        {"the same, the answer taken 2.9 ms after the question", false, 3'400, 235, 2'900,
         read + PerMs(20)},
        {"PipeWire says nothing of its blocks", true, 1'500, 300, 0, read},
    };
    for (const Case& c : cases) {
        ServerModel model(Settings());
        model.Opened();
        model.SetPipeWire(c.pipeWire);
        model.Started();
        model.Wrote(PerMs(600));
        model.CueBegins(PerMs(100), PerMs(900), PerMs(100), false, 1'000'000);
        TimingReply reply = Reply(read, PerMs(600), 1'100'000, c.outputDelay, c.transport);
        reply.asked = c.roundTrip != 0 ? reply.at - c.roundTrip : 0;
        ASSERT_TRUE(model.Replied(reply)) << c.name;
        EXPECT_EQ(model.ReplaceAt(reply, PerMs(600)), c.expected) << c.name;
    }
}

// After a cue written where the server reads, the two counts differ until a reply says by how
// much; the server's read position is then taken in our count.
TEST(ServerModel, TheServersCountIsLearntFromItsReplies) {
    ServerModel model(Settings());
    model.Opened();
    model.Started();
    model.Wrote(PerMs(1000));
    model.WroteWhereRead();
    model.Wrote(PerMs(1400));
    EXPECT_FALSE(model.offsetKnown());
    TimingReply partial = Reply(PerMs(5000), PerMs(5400), 2'000'000);
    partial.write.reset();
    EXPECT_FALSE(model.Replied(partial));
    ASSERT_TRUE(model.Replied(Reply(PerMs(5000), PerMs(5400), 2'000'000)));
    EXPECT_EQ(model.Ours(PerMs(5000)), PerMs(1000));
    // The last sample written is heard once the server has read up to it and its output played
    // it: 400 ms on, plus the output's delay, minus the reply's way here.
    const auto heard =
        model.HeardAt(Reply(PerMs(5000), PerMs(5400), 2'000'000, 15'000, 300), PerMs(1400));
    ASSERT_TRUE(heard.has_value());
    EXPECT_NEAR(static_cast<double>(*heard), 2'000'000 - 300 + 400'000 + 15'000, 100);
}

// A server that takes sound without a word (stopped, or hung) is noticed by how long it has been
// silent since sound was written; any word from it ends that.
TEST(ServerModel, AServerThatStopsAnsweringIsNoticed) {
    ServerModel model(Settings());
    model.Opened();
    model.Spoke(1'000'000);
    EXPECT_EQ(model.SilentFor(5'000'000), 0u);  // nothing written: nothing awaited
    model.Wrote(PerMs(100));
    EXPECT_EQ(model.SilentFor(4'000'000), 3'000'000u);
    model.Spoke(4'000'000);
    EXPECT_EQ(model.SilentFor(4'500'000), 0u);
}

// PulseAudio's block, as its replies tell it: the largest output delay of a handful of replies,
// and a little more; until then the delay it settled on.
TEST(ServerModel, TheOutputBlockIsLearntFromReplies) {
    ServerModel model(Settings());
    model.Opened();
    EXPECT_EQ(model.OutputBlock(), 20'000u);
    for (int i = 0; i < 16; ++i) {
        model.Replied(Reply(PerMs(i), PerMs(100), 1'000'000 + i, 8'000 + 500 * (i % 5)));
    }
    EXPECT_EQ(model.OutputBlock(), 10'000u + 2'500u);
}

}  // namespace
