// SPDX-License-Identifier: MIT
// Where the sound server is in the cues' stream, as far as its timing replies tell: where it reads,
// how far behind that its output is heard, and how sure that is; and from that, where a new cue
// goes. A plain value: it is told what was written and what the server replied, and never talks to
// the server itself, so every order of replies and writes can be checked without one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "shell/sound/cuetimeline.h"

namespace sound {

// Microseconds of the monotonic clock, as the sound library counts them.
using Micros = std::uint64_t;

// One timing reply, in the server's own count of the stream's samples.
struct TimingReply {
    std::optional<Frame> read;   // where the server reads next; nothing when not known
    std::optional<Frame> write;  // where the next write lands; nothing when not known
    Micros outputDelay = 0;      // how long after reading a sample the output plays it
    Micros transport = 0;        // how long the reply was on its way here
    Micros configuredDelay = 0;  // the output delay the server settled on for the stream
    Micros at = 0;               // when the reply arrived
    Micros asked = 0;            // when the question went out (same clock as `at`); 0: not known
};

// Where a new cue goes, and how that was decided.
struct Placement {
    enum class Kind {
        AfterSilence,  // nothing is playing: silence of `preroll` samples, then the cue
        WhereRead,     // only silence is left to play: the cue goes where the server reads next
        AskFirst,      // the server must say where it is before the cue can be placed
    };
    Kind kind = Kind::AfterSilence;
    Frame preroll = 0;
};

class ServerModel {
  public:
    struct Settings {
        int sampleRate = 22050;
        // How far behind what it has read the server's output runs, as asked for.
        Micros latency = 20'000;
        // PulseAudio mixes a stream that starts into the block its output works on, from somewhere
        // inside it: silence of up to a block, but no more than this, goes ahead of a cue after
        // silence. PipeWire starts a stream exactly where its sound begins.
        Micros maxPreroll = 25'000;
        // A cue after silence is heard at least this long before a later cue cuts it; any other
        // cue as long as it was the latest, up to this.
        Micros leastHeard = 12'000;
        // The server renders its next block within this (beyond the way there and back) when its
        // output holds less than that.
        Micros renderMargin = 2'000;
    };

    explicit ServerModel(Settings settings) : settings_(settings) {}

    // A new stream: both counts start at 0 and the server has read nothing.
    void Opened();
    void SetPipeWire(bool pipeWire) { pipeWire_ = pipeWire; }
    bool pipeWire() const { return pipeWire_; }

    // Our samples were written up to `until` in our count.
    void Wrote(Frame until);
    // The next write goes where the server reads, wherever that is: our count and the server's no
    // longer match until a reply says where it put it.
    void WroteWhereRead() { offsetKnown_ = false; }
    // The stream was stopped (corked), ran dry, or started again.
    void Stopped() { playing_ = false; }
    void Started() { playing_ = true; }
    // A cue is placed at `start` (it sounds from there, or once the cue it cuts has faded out
    // from there); the server has read up to `read` of our count (or this is the first sound
    // after silence). When the cue was placed after silence, it is protected from a later cue for
    // its first moments; any cue, for as long as it was the latest.
    void CueBegins(Frame start, Frame end, Frame read, bool afterSilence, Micros now);
    // The server said something about the stream (any reply, request or notice).
    void Spoke(Micros now);
    // A timing reply. Returns whether it tells where the server reads in our count.
    bool Replied(const TimingReply& reply);

    // Where a cue asked for now goes.
    Placement Place(Micros now) const;
    // The silence that goes ahead of a cue after silence.
    Frame Preroll() const;
    // Where a replacing cue goes, from the reply just received (Replied first); CueBegins with
    // that place follows.
    Frame ReplaceAt(const TimingReply& reply, Frame written);
    // When the sample at `frame` of our count is heard, from the reply just received.
    std::optional<Micros> HeardAt(const TimingReply& reply, Frame frame) const;
    // Where the server ran dry (its count), in ours; nothing when the counts do not match.
    std::optional<Frame> Ours(Frame server) const;

    // How long the server has been silent while sound was written to it: a stopped or hung
    // server; 0 when it spoke since the last write.
    Micros SilentFor(Micros now) const {
        return writtenSinceSpoken_ && now > spokeAt_ ? now - spokeAt_ : 0;
    }
    bool offsetKnown() const { return offsetKnown_; }
    // The block PulseAudio's output works in, as its replies tell.
    Micros OutputBlock() const;

  private:
    Frame Frames(Micros us) const {
        return static_cast<Frame>(us) * settings_.sampleRate / 1'000'000;
    }
    Micros Us(Frame frames) const {
        return frames <= 0 ? 0 : static_cast<Micros>(frames) * 1'000'000 / settings_.sampleRate;
    }

    Settings settings_;
    bool pipeWire_ = false;
    bool playing_ = false;
    // The server's count is ours plus offset_, while known.
    Frame offset_ = 0;
    bool offsetKnown_ = true;
    // After this moment the server has surely taken the whole cue and only silence follows.
    Micros cueTakenBy_ = 0;
    // A cue after silence that a later cue may cut only from here on (our count).
    Frame protectedUntil_ = 0;
    // Where the latest cue was placed (our count), and when; whether it holds back the next (it
    // was not held back itself), and whether the place just given was held back.
    Frame cueStart_ = 0;
    Micros cuePlacedAt_ = 0;
    bool cueHoldsBack_ = false;
    bool heldBack_ = false;
    Frame written_ = 0;
    Micros spokeAt_ = 0;
    bool writtenSinceSpoken_ = false;
    // PulseAudio: how far ahead of what is heard its output has worked, as last told; the largest
    // of these is the block it works in (the latency asked for may be larger when another client
    // asked for less).
    std::array<Micros, 16> ahead_{};
    size_t aheadCount_ = 0;
    Micros configuredDelay_ = 0;
};

}  // namespace sound
