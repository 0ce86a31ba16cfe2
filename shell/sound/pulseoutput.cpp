// SPDX-License-Identifier: MIT
#include "shell/sound/pulseoutput.h"

#include "shell/sound/cuetimeline.h"
#include "shell/sound/servermodel.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace sound {

namespace {

using namespace std::chrono_literals;

// After the server failed, the next cue tries again, but not more often than this.
constexpr auto kRetryAfter = 1s;
// A cue asked for while the stream was being opened still plays when it is at most this old.
constexpr auto kFresh = 1000ms;
// How long the output, when it goes, waits for the sound thread to let go of the server.
constexpr auto kLetGoPatience = 300ms;

// How the stream is fed (bench/hearing.sh and bench/measure.sh measure the effect of each):
//
// Both servers run their output this far behind what they have taken from the stream, and take
// in steps of about this much: a replacing cue is heard after about this at most. Less makes the
// server wake more often while the game plays (PulseAudio renders once per step; PipeWire rounds
// it down to a power of two, 1024 samples at 48 kHz).
constexpr pa_usec_t kLatencyUs = 20'000;
// The server asks for more sound in steps this large: each request wakes the sound thread, and
// the stream holds little but silence, so seldom is enough. A cue written where the server reads
// gives up the silence queued behind the cue before, which the server then asks for again: in
// level 1, a request every 0.5 s at steps of 1 s, every 2 s at 4 s (a tenth of the sound thread's
// time there).
constexpr pa_usec_t kRequestUs = 4'000'000;
// After a cue the stream runs on in silence this long: a cue within that time (the next fall
// step, a move) is written over that silence, and the stream neither stops nor starts again,
// which costs both sides a handful of messages and loses the start of the next cue.
constexpr pa_usec_t kKeepAliveUs = 2'500'000;
// Silence after a cue that is waited for: both servers take it in their own steps and then say
// that the stream ran dry, by when the cue's last sample has been heard. Sooner than that, its
// end is known from where the server reads and how far behind that its output plays: then, and
// this much later, the cue has been heard.
constexpr pa_usec_t kPadUs = 50'000;
constexpr pa_usec_t kHeardMarginUs = 10'000;
// A replaced cue fades out over this, instead of stopping mid-waveform with a click.
constexpr pa_usec_t kFadeUs = 3'000;
// A stream that stood still this long is closed: an open one keeps the server's output awake.
constexpr pa_usec_t kCloseAfterUs = 3'000'000;
// A server that has said nothing for this long since sound was written to it (a stopped one) is
// given no more: the client library would keep all of it in memory until the server goes on.
// While cues are written, a server that said nothing for kAskAfterUs is asked where it is.
constexpr pa_usec_t kSilentServerUs = 3'000'000;
constexpr pa_usec_t kAskAfterUs = 1'000'000;

void Forget(pa_operation* operation) {
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

void Wake(int descriptor) {
    const std::uint64_t one = 1;
    // Never blocks: the descriptor is non-blocking, and a full counter has woken the thread anyway.
    [[maybe_unused]] const auto written = ::write(descriptor, &one, sizeof one);
}

}  // namespace

// Everything the sound thread touches. The caller's side (Ask, WaitForEnd, Ready, LetGo) only ever
// takes mutex_, which the sound thread holds for a few assignments and never across a call into
// the client library; the sound thread learns of a new cue through an eventfd.
class PulseOutput::Voice {
  public:
    explicit Voice(int sampleRate, std::string server)
        : sampleRate_(sampleRate), server_(std::move(server)) {}

    bool Launch();
    void Ask(std::span<const std::int16_t> samples);
    void WaitForEnd(Clock::time_point deadline);
    bool Ready();
    // True once the sound thread has let go of the server; it may then be stopped and freed.
    bool LetGo();
    void Free();

  private:
    // What the caller asked for last.
    struct Request {
        const std::int16_t* samples = nullptr;
        std::int64_t frames = 0;
        Clock::time_point at{};
        std::uint64_t serial = 0;
        bool awaited = false;  // the caller waits for its end
    };

    // The library's callbacks; like everything on the sound thread, under the loop's lock.
    static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context*, const pa_server_info* info, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream*, size_t, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnStarted(pa_stream*, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnQuiet(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
    static void OnHeard(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
    static void ConnectLater(pa_mainloop_api*, void* self);
    static void DropLater(pa_mainloop_api*, void* self);

    void Take(const Request& request);
    void Connect();
    void OpenStream();
    void Begin(const Request& request);
    void BeginAfterSilence(const Request& request);
    void BeginWhereServerReads(const Request& request);
    void Replace(const Request& request, Frame at);
    // The cue of the request goes into the timeline at `at`.
    void Place(const Request& request, Frame at);
    void Await();
    void AskPosition();
    std::optional<TimingReply> Reply(int success) const;
    void TimeTheEnd(const TimingReply& reply);
    void Feed();
    // Writes the program from position to until, going back over what was written before
    // where position lies before the end of that; onRead: at the server's read position instead.
    void WriteFrom(std::int64_t position, std::int64_t until, bool onRead = false);
    void ProgramOver();
    void Cork(bool cork);
    void ArmQuiet(pa_usec_t afterUs);
    void ScheduleDrop();
    void CloseStream();
    void Drop();
    bool ContextReady() const;
    bool StreamReady() const;
    void Publish();
    void Heard(std::uint64_t serial);
    void ServerSpoke() { model_.Spoke(pa_rtclock_now()); }
    Frame Frames(pa_usec_t us) const { return static_cast<Frame>(us) * sampleRate_ / 1'000'000; }
    Frame CueEnd() const { return timeline_.cueEnd(); }

    const int sampleRate_;
    const std::string server_;

    // ---- Shared with the caller, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    Request asked_;
    bool quit_ = false;
    bool letGo_ = false;
    bool connected_ = false;
    bool streamReady_ = false;
    std::uint64_t heardSerial_ = 0;

    // ---- The sound thread's own.
    pa_threaded_mainloop* loop_ = nullptr;
    int wake_ = -1;
    pa_io_event* wakeEvent_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool dropScheduled_ = false;
    bool quitting_ = false;
    pa_time_event* quiet_ = nullptr;
    pa_time_event* heardTimer_ = nullptr;  // when the cue waited for has been heard
    std::uint64_t heardSerialDue_ = 0;
    Clock::time_point lastAttempt_{};
    std::uint64_t taken_ = 0;
    // A cue that waits for the stream to open, or for the server to say where it is.
    Request waiting_;
    bool waitingForOpen_ = false;
    bool waitingForPosition_ = false;
    bool positionAsked_ = false;
    // What the stream plays, sample by sample, and where the server is in it.
    CueTimeline timeline_{Frames(kFadeUs)};
    ServerModel model_{ServerModel::Settings{sampleRate_, kLatencyUs}};
    std::uint64_t serial_ = 0;
    bool awaited_ = false;
    bool running_ = false;  // the server has not yet run dry since the program was started
    bool corked_ = true;
    // Positions count from where the stream was opened, or from where the server put a cue
    // written at its read position (the model knows how the server's count differs).
    Frame written_ = 0;
    // When the server must have taken all of the program, should it never say so.
    pa_usec_t overBy_ = 0;
};

bool PulseOutput::Voice::Launch() {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        return false;
    }
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) {
        return false;
    }
    pa_threaded_mainloop_set_name(loop_, "brikka-sound");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    // Set up before the loop runs, so without its lock. Even creating the connection reads
    // configuration, which may block: all of that happens on the loop's thread.
    wakeEvent_ = api->io_new(api, wake_, PA_IO_EVENT_INPUT, &Voice::OnWake, this);
    lastAttempt_ = Clock::now();
    pa_mainloop_api_once(api, &Voice::ConnectLater, this);
    return wakeEvent_ != nullptr && pa_threaded_mainloop_start(loop_) >= 0;
}

void PulseOutput::Voice::Ask(std::span<const std::int16_t> samples) {
    {
        const std::lock_guard lock(mutex_);
        asked_.samples = samples.data();
        asked_.frames = static_cast<std::int64_t>(samples.size());
        asked_.at = Clock::now();
        ++asked_.serial;
        asked_.awaited = false;
    }
    Wake(wake_);
}

void PulseOutput::Voice::WaitForEnd(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!connected_ || asked_.serial == 0) {
        return;  // nothing will be heard
    }
    if (!asked_.awaited) {
        // Nothing follows this cue: the stream need not run on after it, and its end comes sooner.
        asked_.awaited = true;
        Wake(wake_);
    }
    changed_.wait_until(lock, deadline, [this] { return heardSerial_ >= asked_.serial; });
}

bool PulseOutput::Voice::Ready() {
    const std::lock_guard lock(mutex_);
    return streamReady_;
}

bool PulseOutput::Voice::LetGo() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    Wake(wake_);
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLetGoPatience, [this] { return letGo_; });
}

void PulseOutput::Voice::Free() {
    if (loop_ != nullptr) {
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

// ---- The sound thread.

void PulseOutput::Voice::OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t,
                                void* self) {
    auto* voice = static_cast<Voice*>(self);
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd, &count, sizeof count);
    Request request;
    bool quit = false;
    {
        const std::lock_guard lock(voice->mutex_);
        request = voice->asked_;
        quit = voice->quit_;
    }
    if (quit) {
        voice->quitting_ = true;
        voice->Drop();
        {
            const std::lock_guard lock(voice->mutex_);
            voice->letGo_ = true;
        }
        voice->changed_.notify_all();
        return;
    }
    voice->Take(request);
}

void PulseOutput::Voice::Take(const Request& request) {
    if (request.serial != taken_) {
        taken_ = request.serial;
        Begin(request);
        return;
    }
    if (!request.awaited) {
        return;
    }
    if (waitingForOpen_ || waitingForPosition_) {
        waiting_.awaited = true;
    } else if (running_ && serial_ == request.serial && !awaited_) {
        Await();
    }
}

void PulseOutput::Voice::ConnectLater(pa_mainloop_api*, void* self) {
    static_cast<Voice*>(self)->Connect();
}

void PulseOutput::Voice::DropLater(pa_mainloop_api*, void* self) {
    static_cast<Voice*>(self)->Drop();
}

void PulseOutput::Voice::Connect() {
    if (context_ != nullptr || quitting_) {
        return;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Brikka");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "brikka");
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Brikka", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        return;
    }
    pa_context_set_state_callback(context_, &Voice::OnContextState, this);
    // Never start a server of our own: that would wait for it here.
    if (pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        ScheduleDrop();
    }
}

void PulseOutput::Voice::OnContextState(pa_context* context, void* self) {
    auto* voice = static_cast<Voice*>(self);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // Asked before the stream, so answered before the stream is open.
            Forget(pa_context_get_server_info(context, &Voice::OnServerInfo, voice));
            voice->OpenStream();
            voice->Publish();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            voice->ScheduleDrop();
            voice->Publish();
            break;
        default:
            break;
    }
}

void PulseOutput::Voice::OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
    // PipeWire starts a stream exactly where its sound begins: it needs no silence ahead.
    static_cast<Voice*>(self)->model_.SetPipeWire(info != nullptr && info->server_name != nullptr &&
                                                  std::strstr(info->server_name, "PipeWire") !=
                                                      nullptr);
}

void PulseOutput::Voice::OpenStream() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sampleRate_), 1};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    stream_ = pa_stream_new_with_proplist(context_, "Cues", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
        ScheduleDrop();
        return;
    }
    pa_stream_set_state_callback(stream_, &Voice::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &Voice::OnWritable, this);
    pa_stream_set_underflow_callback(stream_, &Voice::OnUnderflow, this);
    pa_stream_set_started_callback(stream_, &Voice::OnStarted, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // With PA_STREAM_ADJUST_LATENCY both servers run their output (tlength - 2 x minreq) / 2
    // behind what they take from the stream.
    attributes.tlength =
        static_cast<std::uint32_t>(pa_usec_to_bytes(2 * kLatencyUs + 2 * kRequestUs, &format));
    attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUs, &format));
    // Play as soon as there is any sound; once it has run dry the stream waits for more.
    attributes.prebuf = static_cast<std::uint32_t>(pa_frame_size(&format));
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    written_ = 0;
    model_.Opened();
    timeline_.Clear();
    running_ = false;
    corked_ = true;
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        ScheduleDrop();
    }
}

void PulseOutput::Voice::OnStreamState(pa_stream* stream, void* self) {
    auto* voice = static_cast<Voice*>(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            voice->ServerSpoke();
            voice->Publish();
            // Tells, among others, the block the server's output works in.
            Forget(pa_stream_update_timing_info(stream, nullptr, nullptr));
            if (voice->waitingForOpen_) {
                voice->waitingForOpen_ = false;
                // A cue asked for while the stream was opening plays only if it is still news.
                if (Clock::now() - voice->waiting_.at <= kFresh) {
                    voice->BeginAfterSilence(voice->waiting_);
                    break;
                }
                voice->Heard(voice->waiting_.serial);
            }
            voice->ArmQuiet(kCloseAfterUs);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            voice->ScheduleDrop();
            break;
        default:
            break;
    }
}

void PulseOutput::Voice::Begin(const Request& request) {
    if (!StreamReady()) {
        // Heard once the stream is open, if that is soon; until then the latest cue waits.
        waiting_ = request;
        waitingForOpen_ = true;
        if (ContextReady()) {
            if (stream_ == nullptr) {
                OpenStream();  // closed after a quiet spell
            }
            return;
        }
        if (context_ == nullptr && !dropScheduled_ && request.at - lastAttempt_ >= kRetryAfter) {
            lastAttempt_ = request.at;
            Connect();
            return;
        }
        if (context_ == nullptr) {
            waitingForOpen_ = false;
            Heard(request.serial);  // no server: nothing will be heard
        }
        return;
    }
    const pa_usec_t silent = model_.SilentFor(pa_rtclock_now());
    if (silent > kSilentServerUs) {
        Heard(request.serial);  // the server stands still: this cue would only pile up
        return;
    }
    if (silent > kAskAfterUs) {
        AskPosition();
    }
    switch (model_.Place(written_, pa_rtclock_now()).kind) {
        case Placement::Kind::AfterSilence:
            BeginAfterSilence(request);
            return;
        case Placement::Kind::WhereRead:
            BeginWhereServerReads(request);
            return;
        case Placement::Kind::AtFrame:
        case Placement::Kind::AskFirst:
            break;
    }
    // The old cue still sounds: the new one goes where the server has not yet taken the old one,
    // which only the server can say. Cues asked for meanwhile replace this one.
    waiting_ = request;
    waitingForPosition_ = true;
    AskPosition();
}

void PulseOutput::Voice::Place(const Request& request, Frame at) {
    timeline_.Place({request.samples, static_cast<size_t>(request.frames)}, at,
                    Frames(request.awaited ? kPadUs : kKeepAliveUs));
    serial_ = request.serial;
    awaited_ = request.awaited;
}

void PulseOutput::Voice::BeginAfterSilence(const Request& request) {
    const Placement placement = model_.Place(written_, pa_rtclock_now());
    // Nothing sounds: the cue starts afresh, after silence enough for the server's output to
    // take it from its first sample.
    timeline_.Clear();
    Place(request, written_ + placement.preroll);
    running_ = true;
    model_.Started();
    // The stream stood still: the server takes on from where the last write ended.
    model_.CueBegins(timeline_.cueStart(), CueEnd(), written_, true, pa_rtclock_now());
    Feed();
    if (corked_) {
        Cork(false);
    }
    if (awaited_) {
        AskPosition();
    }
}

void PulseOutput::Voice::BeginWhereServerReads(const Request& request) {
    // Only silence is left to play: the cue goes exactly where the server reads next, wherever
    // that is. Our count goes on from what was written; the server's is learnt again when next
    // asked.
    timeline_.Clear();
    Place(request, written_);
    WriteFrom(written_, timeline_.end(), true);
    model_.CueBegins(timeline_.cueStart(), CueEnd(), timeline_.cueStart(), true, pa_rtclock_now());
    if (awaited_) {
        AskPosition();
    }
}

std::optional<TimingReply> PulseOutput::Voice::Reply(int success) const {
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream_) : nullptr;
    if (timing == nullptr) {
        return std::nullopt;
    }
    TimingReply reply;
    constexpr auto kSample = static_cast<std::int64_t>(sizeof(std::int16_t));
    if (!timing->read_index_corrupt) {
        reply.read = timing->read_index / kSample;
    }
    if (!timing->write_index_corrupt) {
        reply.write = timing->write_index / kSample;
    }
    reply.outputDelay = timing->sink_usec;
    reply.transport = timing->transport_usec;
    reply.configuredDelay = timing->configured_sink_usec;
    reply.at = pa_rtclock_now();
    return reply;
}

void PulseOutput::Voice::OnTiming(pa_stream*, int success, void* self) {
    auto* voice = static_cast<Voice*>(self);
    voice->positionAsked_ = false;
    if (success) {
        voice->ServerSpoke();
    }
    if (!voice->StreamReady()) {
        return;
    }
    const std::optional<TimingReply> reply = voice->Reply(success);
    const bool placed = reply && voice->model_.Replied(*reply);
    if (!voice->waitingForPosition_) {
        // Asked where the cue waited for is: when it will have been heard.
        if (voice->running_ && voice->awaited_ && voice->written_ >= voice->CueEnd()) {
            if (placed) {
                voice->TimeTheEnd(*reply);
            } else if (success) {
                voice->AskPosition();  // the answer crossed a write: ask again
            }
        }
        return;
    }
    voice->waitingForPosition_ = false;
    if (!voice->running_ || voice->corked_) {
        voice->BeginAfterSilence(voice->waiting_);
        return;
    }
    if (!placed) {
        // Where the server is, is not known: the new cue starts where it reads, without the old
        // one's fade.
        voice->BeginWhereServerReads(voice->waiting_);
        return;
    }
    const Frame at = voice->model_.ReplaceAt(*reply, voice->written_);
    voice->Replace(voice->waiting_, at);
    voice->model_.CueBegins(voice->timeline_.cueStart(), voice->CueEnd(),
                            *voice->model_.Ours(*reply->read), false, pa_rtclock_now());
    if (voice->awaited_) {
        voice->AskPosition();
    }
}

void PulseOutput::Voice::AskPosition() {
    if (!positionAsked_) {
        positionAsked_ = true;
        Forget(pa_stream_update_timing_info(stream_, &Voice::OnTiming, this));
    }
}

void PulseOutput::Voice::TimeTheEnd(const TimingReply& reply) {
    const std::optional<Micros> heard = model_.HeardAt(reply, CueEnd());
    if (!heard) {
        return;
    }
    const pa_usec_t at = *heard + kHeardMarginUs;
    if (heardTimer_ == nullptr) {
        heardTimer_ = pa_context_rttime_new(context_, at, &Voice::OnHeard, this);
    } else {
        pa_context_rttime_restart(context_, heardTimer_, at);
    }
    heardSerialDue_ = serial_;
}

void PulseOutput::Voice::OnHeard(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* voice = static_cast<Voice*>(self);
    if (voice->running_ && voice->serial_ == voice->heardSerialDue_) {
        voice->Heard(voice->serial_);
    }
}

void PulseOutput::Voice::Replace(const Request& request, Frame at) {
    Place(request, at);
    // Written over what was written from there on; where the cue before is protected beyond
    // what was written, from the end of that.
    WriteFrom(std::min(at, written_), timeline_.end());
}

void PulseOutput::Voice::Await() {
    awaited_ = true;
    timeline_.EndSooner(Frames(kPadUs));
    if (written_ > timeline_.end()) {
        // Back over silence already written: the server runs dry right after the pad.
        WriteFrom(timeline_.end() - 1, timeline_.end());
    }
    AskPosition();
}

void PulseOutput::Voice::Feed() {
    if (!running_ || written_ >= timeline_.end()) {
        return;
    }
    const size_t writable = pa_stream_writable_size(stream_);
    if (writable == static_cast<size_t>(-1) || writable < sizeof(std::int16_t)) {
        return;
    }
    const bool cueWritten = written_ >= CueEnd();
    WriteFrom(written_, std::min(timeline_.end(),
                                 written_ + static_cast<Frame>(writable / sizeof(std::int16_t))));
    if (awaited_ && !cueWritten && written_ >= CueEnd()) {
        AskPosition();  // the rest of a long cue waited for
    }
}

void PulseOutput::Voice::WriteFrom(Frame position, Frame until, bool onRead) {
    // Relative to where the last write ended: the library then keeps count of what the server
    // asked for also when the new sound goes back over sound written before.
    std::int64_t offset =
        onRead ? 0 : (position - written_) * static_cast<std::int64_t>(sizeof(std::int16_t));
    pa_seek_mode_t seek = onRead ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
    if (onRead) {
        model_.WroteWhereRead();
    }
    while (position < until) {
        void* buffer = nullptr;
        size_t bytes = static_cast<size_t>(until - position) * sizeof(std::int16_t);
        if (pa_stream_begin_write(stream_, &buffer, &bytes) < 0 || buffer == nullptr) {
            return;
        }
        bytes -= bytes % sizeof(std::int16_t);
        if (bytes == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        const auto count = static_cast<Frame>(bytes / sizeof(std::int16_t));
        timeline_.Render(position,
                         {static_cast<std::int16_t*>(buffer), static_cast<size_t>(count)});
        if (pa_stream_write(stream_, buffer, bytes, nullptr, offset, seek) < 0) {
            return;
        }
        offset = 0;
        seek = PA_SEEK_RELATIVE;
        position += count;
        written_ = position;
        model_.Wrote(written_);
    }
    if (written_ >= timeline_.end()) {
        // All of it is with the server, which holds at most its buffer beyond what it plays.
        const pa_usec_t rest =
            pa_bytes_to_usec(static_cast<std::uint64_t>(timeline_.end() - timeline_.cueStart()) *
                                 sizeof(std::int16_t),
                             pa_stream_get_sample_spec(stream_));
        const pa_usec_t limit = rest + 2 * kLatencyUs + 2 * kRequestUs + 500'000;
        overBy_ = pa_rtclock_now() + limit;
        ArmQuiet(limit);
    }
}

void PulseOutput::Voice::OnWritable(pa_stream*, size_t, void* self) {
    auto* voice = static_cast<Voice*>(self);
    voice->ServerSpoke();
    voice->Feed();
}

void PulseOutput::Voice::OnStarted(pa_stream*, void* self) {
    static_cast<Voice*>(self)->ServerSpoke();
}

void PulseOutput::Voice::OnUnderflow(pa_stream* stream, void* self) {
    auto* voice = static_cast<Voice*>(self);
    voice->ServerSpoke();
    if (!voice->running_ || voice->corked_) {
        return;
    }
    // The servers say where they ran dry: at the end of what was written (PulseAudio), or up to
    // a block of theirs before it (PipeWire takes only whole blocks; the silence after the cue
    // covers that). Running dry before the cue's last sample (while a cue was being started) is
    // a gap, not its end.
    const std::int64_t index = pa_stream_get_underflow_index(stream);
    const std::optional<Frame> at =
        index >= 0 ? voice->model_.Ours(index / static_cast<std::int64_t>(sizeof(std::int16_t)))
                   : std::nullopt;
    if ((at && *at < voice->CueEnd()) || (!at && voice->written_ < voice->timeline_.end())) {
        voice->Feed();
        return;
    }
    voice->ProgramOver();
}

void PulseOutput::Voice::ProgramOver() {
    running_ = false;
    model_.Stopped();
    Heard(serial_);
    // A stream that runs dry still keeps the server busy, PipeWire more than while it plays.
    Cork(true);
    ArmQuiet(kCloseAfterUs);
}

void PulseOutput::Voice::OnQuiet(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* voice = static_cast<Voice*>(self);
    if (voice->stream_ == nullptr || voice->dropScheduled_ || voice->waitingForOpen_) {
        return;
    }
    if (voice->running_) {
        // A cue sounds: its end arms the timer again, unless the server never says it ended.
        if (voice->written_ >= voice->timeline_.end() && pa_rtclock_now() >= voice->overBy_) {
            voice->ProgramOver();
        }
        return;
    }
    voice->CloseStream();
}

void PulseOutput::Voice::ArmQuiet(pa_usec_t afterUs) {
    if (context_ == nullptr) {
        return;
    }
    const pa_usec_t at = pa_rtclock_now() + afterUs;
    if (quiet_ == nullptr) {
        quiet_ = pa_context_rttime_new(context_, at, &Voice::OnQuiet, this);
    } else {
        pa_context_rttime_restart(context_, quiet_, at);
    }
}

void PulseOutput::Voice::Cork(bool cork) {
    if (corked_ != cork) {
        Forget(pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr));
        corked_ = cork;
    }
}

bool PulseOutput::Voice::ContextReady() const {
    return context_ != nullptr && !dropScheduled_ &&
           pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseOutput::Voice::StreamReady() const {
    return stream_ != nullptr && !dropScheduled_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseOutput::Voice::ScheduleDrop() {
    // Not inside the library's own callbacks: the connection is let go on the loop's next turn.
    if (dropScheduled_) {
        return;
    }
    dropScheduled_ = true;
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &Voice::DropLater, this);
}

void PulseOutput::Voice::CloseStream() {
    if (stream_ == nullptr) {
        return;
    }
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_started_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        pa_stream_disconnect(stream_);
    }
    pa_stream_unref(stream_);
    stream_ = nullptr;
    corked_ = true;
    running_ = false;
    model_.Opened();
    waitingForPosition_ = false;
    positionAsked_ = false;
    Publish();
}

void PulseOutput::Voice::Drop() {
    dropScheduled_ = false;
    CloseStream();
    for (pa_time_event** timer : {&quiet_, &heardTimer_}) {
        if (*timer != nullptr) {
            pa_threaded_mainloop_get_api(loop_)->time_free(*timer);
            *timer = nullptr;
        }
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    waitingForOpen_ = false;
    Publish();
    Heard(taken_);
}

void PulseOutput::Voice::Publish() {
    const bool connected = ContextReady();
    const bool ready = StreamReady();
    {
        const std::lock_guard lock(mutex_);
        connected_ = connected;
        streamReady_ = ready;
    }
    changed_.notify_all();
}

void PulseOutput::Voice::Heard(std::uint64_t serial) {
    {
        const std::lock_guard lock(mutex_);
        heardSerial_ = std::max(heardSerial_, serial);
    }
    changed_.notify_all();
}

// ---- The caller's side.

PulseOutput::PulseOutput(int sampleRate, std::string server)
    : voice_(new Voice(sampleRate, std::move(server))) {
    if (!voice_->Launch()) {
        voice_->Free();
        delete voice_;
        voice_ = nullptr;
    }
}

PulseOutput::~PulseOutput() {
    if (voice_ == nullptr) {
        return;
    }
    if (voice_->LetGo()) {
        voice_->Free();
        delete voice_;
    }
    // Otherwise the sound thread is still inside the client library (a cookie file that never
    // answers, say): it keeps the voice, and the end of the process ends both.
}

void PulseOutput::Start(std::span<const std::int16_t> samples) {
    if (voice_ != nullptr) {
        voice_->Ask(samples);
    }
}

void PulseOutput::WaitForEnd(Clock::time_point deadline) {
    if (voice_ != nullptr) {
        voice_->WaitForEnd(deadline);
    }
}

bool PulseOutput::Ready() const {
    return voice_ != nullptr && voice_->Ready();
}

}  // namespace sound
