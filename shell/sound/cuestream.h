// SPDX-License-Identifier: MIT
// The life of the cues' stream on the sound server: when to connect, open, start, stop and close
// it, where each cue goes, and when the cue waited for has been heard. It only decides: a server
// link carries out what it decides and tells it what the server said (the sound library's
// adapter in the game, a stand-in in the tests), so that every order of events can be checked
// without a server.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "shell/sound/cuetimeline.h"
#include "shell/sound/servermodel.h"

namespace sound {

using Clock = std::chrono::steady_clock;

// A cue the caller asked for; the latest one counts.
struct CueRequest {
    std::span<const std::int16_t> samples;
    Clock::time_point at{};
    std::uint64_t serial = 0;
    bool awaited = false;  // the caller waits for its end
};

// The two moments the stream may ask to be woken at.
enum class Alarm {
    Quiet,  // the stream has stood still long enough to close, or should have run dry by now
    Heard,  // the cue waited for has been heard
    TopUp,  // more of the silence after the cue is due
};

// What the stream asks of the sound server. Every call returns at once; the answers come back as
// calls to CueStream.
class ServerLink {
  public:
    enum class Stage {
        None,        // no connection, and none going
        Dropping,    // the connection goes on the next turn (CueStream::Dropped follows)
        Connecting,  // CueStream::Connected follows, or Dropped
        Connected,   // connected, the stream not open (opening when hasStream)
        Open,        // the stream is open
    };
    virtual ~ServerLink() = default;

    virtual Stage stage() const = 0;
    virtual bool hasStream() const = 0;
    // The sound library's clock, and the caller's (that of CueRequest::at).
    virtual Micros Now() const = 0;
    virtual Clock::time_point CallerNow() const { return Clock::now(); }

    virtual void Connect() = 0;
    virtual void OpenStream() = 0;
    virtual void CloseStream() = 0;
    // How many samples the server takes now; 0 when it takes none or cannot say.
    virtual Frame Writable() const = 0;
    // Writes the program from `from` to `until`, `seek` samples from where the last write ended,
    // or where the server reads next when whereRead. Returns where the writing got to.
    virtual Frame Write(const CueTimeline& program, Frame from, Frame until, Frame seek,
                        bool whereRead) = 0;
    virtual void Cork(bool cork) = 0;
    virtual void AskTiming() = 0;
    virtual void WakeAt(Alarm alarm, Micros at) = 0;
    // The cue of this serial, and every one before it, has been heard or will not be.
    virtual void Heard(std::uint64_t serial) = 0;
};

class CueStream {
  public:
    // How the stream is fed (bench/game_hearing.sh and bench/measure.sh measure the effect of
    // each).
    struct Settings {
        int sampleRate = 22050;
        // Both servers run their output this far behind what they have taken from the stream,
        // and take in steps of about this much: a replacing cue is heard after about this at
        // most. Less makes the server wake more often while the game plays (PulseAudio renders
        // once per step; PipeWire rounds it down to a power of two, 512 samples at 48 kHz).
        Micros latency = 20'000;
        // The server asks for more sound in steps this large: each request wakes the sound
        // thread, and the stream holds little but silence, so seldom is enough.
        Micros requestStep = 4'000'000;
        // After a cue the stream runs on in silence this long: a cue within that time (the next
        // fall step, a move, a turn after a pause) goes where the server reads, and the stream
        // neither stops nor starts again, which would cost both sides a handful of messages and
        // put a block of silence ahead of the next cue.
        Micros keepAlive = 2'500'000;
        // Of that silence, about this much is written ahead of the server, and more as it plays:
        // a cue that replaces it writes over no more than that.
        Micros lead = 300'000;
        // Silence after a cue that is waited for: both servers take it in their own steps and
        // then say that the stream ran dry, by when the cue's last sample has been heard. Sooner
        // than that, its end is known from where the server reads and how far behind that its
        // output plays: then, and heardMargin later, the cue has been heard.
        Micros pad = 50'000;
        Micros heardMargin = 10'000;
        // A replaced cue fades out over this, instead of stopping mid-waveform with a click.
        Micros fade = 3'000;
        // A stream that stood still this long is closed: an open one keeps the server's output
        // awake.
        Micros closeAfter = 3'000'000;
        // A server that has said nothing for this long since sound was written to it (a stopped
        // one) is given no more: the client library would keep all of it in memory until the
        // server goes on. While cues are written, one silent for askAfter is asked where it is.
        Micros silentServer = 3'000'000;
        Micros askAfter = 1'000'000;
        // After the server failed, the next cue tries again, but not more often than this.
        Clock::duration retryAfter = std::chrono::seconds(1);
        // A cue asked for while the stream was being opened still plays when it is this fresh.
        Clock::duration fresh = std::chrono::milliseconds(1000);
    };

    CueStream(ServerLink& link, Settings settings);

    // ---- From the caller, on the stream's thread.
    // The first connection, made as the player starts.
    void Start(Clock::time_point now);
    // The latest request: a new cue, or the same one now waited for.
    void Asked(const CueRequest& request);

    // ---- What the server said.
    void Connected();
    // PipeWire starts a stream exactly where its sound begins: it needs no silence ahead.
    void ServerIsPipeWire(bool pipeWire);
    void StreamOpened();
    void Writable();
    void Started();
    // The server ran dry; where, in its own count, when it says.
    void Underflow(std::optional<Frame> at);
    // A timing reply; nothing when the question failed or the server could not say.
    void Replied(bool success, const std::optional<TimingReply>& reply);
    void Woken(Alarm alarm);
    // The link closed the stream or dropped the connection on its own account (the server went).
    void StreamClosed();
    void Dropped();

  private:
    void Begin(const CueRequest& request);
    void BeginAfterSilence(const CueRequest& request);
    void BeginWhereServerReads(const CueRequest& request);
    void Place(const CueRequest& request, Frame at);
    void Await();
    void AskPosition();
    void TimeTheEnd(const TimingReply& reply);
    void Feed();
    void WriteFrom(Frame position, Frame until, bool whereRead = false);
    void ProgramOver();
    void Cork(bool cork);
    void Close();
    void ArmQuiet(Micros after);
    // Where writing stops for now: the program's end, or the silence written ahead so far.
    Frame Limit() const { return std::min(timeline_.end(), allowedUntil_); }
    Frame Frames(Micros us) const {
        return static_cast<Frame>(us) * settings_.sampleRate / 1'000'000;
    }
    Micros Us(Frame frames) const {
        return frames <= 0 ? 0 : static_cast<Micros>(frames) * 1'000'000 / settings_.sampleRate;
    }
    bool open() const { return link_.stage() == ServerLink::Stage::Open; }

    ServerLink& link_;
    const Settings settings_;
    CueTimeline timeline_;
    ServerModel model_;

    Clock::time_point lastAttempt_{};
    std::uint64_t taken_ = 0;  // the serial of the latest request taken
    // A cue that waits for the stream to open, or for the server to say where it is.
    CueRequest waiting_;
    bool waitingForOpen_ = false;
    bool waitingForPosition_ = false;
    bool positionAsked_ = false;
    Micros askedAt_ = 0;  // when the last question of where the server is went out
    int askedAgain_ = 0;
    // The cue in the program.
    std::uint64_t serial_ = 0;
    bool awaited_ = false;
    std::uint64_t heardDue_ = 0;  // the serial the Heard alarm is for
    bool running_ = false;        // the server has not run dry since the program was started
    bool corked_ = true;
    // Our count of samples written since the stream was opened (the model knows how the
    // server's count differs after a write where it reads).
    Frame written_ = 0;
    Frame allowedUntil_ = 0;
    // When the server must have taken all of the program, should it never say so.
    Micros overBy_ = 0;
};

}  // namespace sound
