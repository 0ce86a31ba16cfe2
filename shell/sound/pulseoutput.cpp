// SPDX-License-Identifier: MIT
#include "shell/sound/pulseoutput.h"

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
constexpr pa_usec_t kLatencyUs = 40'000;
// The server asks for more sound in steps this large: each request wakes the sound thread, and
// the stream holds little but silence, so seldom is enough. A cue written where the server reads
// gives up the silence queued behind the cue before, which the server then asks for again: in
// level 1, a request every 0.5 s at steps of 1 s, every 2 s at 4 s (a tenth of the sound thread's
// time there).
constexpr pa_usec_t kRequestUs = 4'000'000;
// After a cue the stream runs on in silence this long: a cue within that time (the next fall
// step, a move) is written over that silence, and the stream neither stops nor starts again,
// which costs both sides a handful of messages and loses the start of the next cue.
constexpr pa_usec_t kKeepAliveUs = 300'000;
// Silence after a cue that is waited for: both servers take it in their own steps and then say
// that the stream ran dry, by when the cue's last sample has been heard. Sooner than that, its
// end is known from where the server reads and how far behind that its output plays: then, and
// this much later, the cue has been heard.
constexpr pa_usec_t kPadUs = 50'000;
constexpr pa_usec_t kHeardMarginUs = 10'000;
// A replaced cue fades out over this, instead of stopping mid-waveform with a click.
constexpr pa_usec_t kFadeUs = 3'000;
// PulseAudio's output takes sound a block at a time, when what it holds is about to run out; when
// it holds less than this (beyond the way there and back) when it tells where it is, it will have
// taken its next block by the time our samples arrive. PipeWire does not say when it takes its
// next block: rarely, it takes one while our samples are on their way.
constexpr pa_usec_t kRenderMarginUs = 2'000;
// PulseAudio mixes a stream that starts again into the block its output is working on, from
// somewhere inside it: what falls before that point is lost (heard as a cut start with a click
// at every recorder of the output). Silence of up to a block goes ahead of such a cue.
constexpr pa_usec_t kMaxPrerollUs = 50'000;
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
    void Replace(const Request& request, std::int64_t at);
    void Await();
    void AskPosition();
    void TimeTheEnd(const pa_timing_info& timing);
    std::int16_t SampleAt(std::int64_t position) const;
    void Feed();
    // Writes the program from position to until, going back over what was written before
    // where position lies before the end of that; onRead: at the server's read position instead.
    void WriteFrom(std::int64_t position, std::int64_t until, bool onRead = false);
    void StartedAt(std::int64_t read);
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
    void ServerSpoke() {
        spokeAt_ = pa_rtclock_now();
        writtenSinceSpoken_ = false;
    }
    std::int64_t Frames(pa_usec_t us) const {
        return static_cast<std::int64_t>(us) * sampleRate_ / 1'000'000;
    }
    std::int64_t CueEnd() const { return cueAt_ + cueFrames_; }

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
    bool pipeWire_ = false;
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
    // What the stream plays, as a function of its position in frames since it was opened: the
    // current cue from cueAt_, the fading end of the cue it replaced from tailAt_, and silence
    // elsewhere, up to end_.
    const std::int16_t* cue_ = nullptr;
    std::int64_t cueFrames_ = 0;
    std::int64_t cueAt_ = 0;
    std::vector<std::int16_t> tail_;
    std::int64_t tailAt_ = 0;
    std::int64_t end_ = 0;
    std::uint64_t serial_ = 0;
    bool awaited_ = false;
    bool running_ = false;  // the server has not yet run dry since the program was started
    // Positions here count from where the stream was opened, or from where the server put a cue
    // written at its read position: the server's own count is ours plus delta_, while known.
    std::int64_t written_ = 0;
    std::int64_t delta_ = 0;
    bool deltaKnown_ = true;
    // After this moment (pa_rtclock_now) the server has surely taken the whole cue, and only
    // silence follows: a new cue may go where the server reads, without asking where that is.
    pa_usec_t cueTakenBy_ = 0;
    bool corked_ = true;
    // When the server must have taken all of the program, should it never say so.
    pa_usec_t overBy_ = 0;
    // When the server last said anything about the stream, and whether sound went to it since.
    pa_usec_t spokeAt_ = 0;
    bool writtenSinceSpoken_ = false;
    // PulseAudio: how far ahead of what is heard its output has worked, as last told; the
    // largest of these is the block it works in (the latency it was asked for may be larger
    // when another client asked for less).
    std::array<pa_usec_t, 16> ahead_{};
    size_t aheadCount_ = 0;
    pa_usec_t OutputBlock() const;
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
    static_cast<Voice*>(self)->pipeWire_ = info != nullptr && info->server_name != nullptr &&
                                           std::strstr(info->server_name, "PipeWire") != nullptr;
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
    delta_ = 0;
    deltaKnown_ = true;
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
    if (writtenSinceSpoken_) {
        const pa_usec_t silent = pa_rtclock_now() - spokeAt_;
        if (silent > kSilentServerUs) {
            Heard(request.serial);  // the server stands still: this cue would only pile up
            return;
        }
        if (silent > kAskAfterUs && !positionAsked_) {
            positionAsked_ = true;
            Forget(pa_stream_update_timing_info(stream_, &Voice::OnTiming, this));
        }
    }
    if (!running_ || corked_) {
        BeginAfterSilence(request);
        return;
    }
    if (pa_rtclock_now() >= cueTakenBy_) {
        BeginWhereServerReads(request);
        return;
    }
    // The old cue still sounds: the new one goes where the server has not yet taken the old one,
    // which only the server can say. Cues asked for meanwhile replace this one.
    waiting_ = request;
    waitingForPosition_ = true;
    if (!positionAsked_) {
        positionAsked_ = true;
        Forget(pa_stream_update_timing_info(stream_, &Voice::OnTiming, this));
    }
}

void PulseOutput::Voice::BeginAfterSilence(const Request& request) {
    const std::int64_t preroll = pipeWire_ ? 0 : Frames(std::min(OutputBlock(), kMaxPrerollUs));
    cue_ = request.samples;
    cueFrames_ = request.frames;
    cueAt_ = written_ + preroll;
    tail_.clear();
    serial_ = request.serial;
    awaited_ = request.awaited;
    end_ = CueEnd() + Frames(awaited_ ? kPadUs : kKeepAliveUs);
    running_ = true;
    // The stream stood still: the server takes on from where the last write ended.
    StartedAt(written_);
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
    cue_ = request.samples;
    cueFrames_ = request.frames;
    cueAt_ = written_;
    tail_.clear();
    serial_ = request.serial;
    awaited_ = request.awaited;
    end_ = CueEnd() + Frames(awaited_ ? kPadUs : kKeepAliveUs);
    WriteFrom(written_, end_, true);
    deltaKnown_ = false;
    StartedAt(cueAt_);
    if (awaited_) {
        AskPosition();
    }
}

void PulseOutput::Voice::StartedAt(std::int64_t read) {
    // The server reads no slower than the output plays, and is at most a block of its output
    // ahead of it: by then it has taken the cue and the fade before it.
    const std::int64_t frames = CueEnd() - read;
    cueTakenBy_ = pa_rtclock_now() +
                  pa_bytes_to_usec(static_cast<std::uint64_t>(std::max<std::int64_t>(frames, 0)) *
                                       sizeof(std::int16_t),
                                   pa_stream_get_sample_spec(stream_)) +
                  2 * kLatencyUs;
}

void PulseOutput::Voice::OnTiming(pa_stream* stream, int success, void* self) {
    auto* voice = static_cast<Voice*>(self);
    voice->positionAsked_ = false;
    if (success) {
        voice->ServerSpoke();
    }
    if (!voice->StreamReady()) {
        return;
    }
    if (!voice->waitingForPosition_) {
        // Asked where the cue waited for is: when it will have been heard.
        const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
        if (timing != nullptr && !timing->write_index_corrupt) {
            voice->delta_ = timing->write_index / static_cast<std::int64_t>(sizeof(std::int16_t)) -
                            voice->written_;
            voice->deltaKnown_ = true;
        }
        if (voice->running_ && voice->awaited_ && voice->written_ >= voice->CueEnd()) {
            if (timing != nullptr && !timing->read_index_corrupt && voice->deltaKnown_) {
                voice->TimeTheEnd(*timing);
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
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing != nullptr && !timing->write_index_corrupt) {
        voice->delta_ =
            timing->write_index / static_cast<std::int64_t>(sizeof(std::int16_t)) - voice->written_;
        voice->deltaKnown_ = true;
    }
    if (timing == nullptr || timing->read_index_corrupt || !voice->deltaKnown_) {
        // Where the server is, is not known: the new cue starts where it reads, without the old
        // one's fade.
        voice->BeginWhereServerReads(voice->waiting_);
        return;
    }
    // What the server has taken cannot be changed any more (PulseAudio would take it back from
    // its output, but not from what it already gave to recorders of the output).
    pa_usec_t ahead = 0;
    if (!voice->pipeWire_) {
        voice->ahead_[voice->aheadCount_++ % voice->ahead_.size()] = timing->sink_usec;
        if (timing->sink_usec < 2 * timing->transport_usec + kRenderMarginUs) {
            ahead = voice->OutputBlock();
        }
    }
    const std::int64_t at = std::min(
        voice->written_, timing->read_index / static_cast<std::int64_t>(sizeof(std::int16_t)) -
                             voice->delta_ + voice->Frames(ahead));
    voice->Replace(voice->waiting_, at);
    voice->StartedAt(at);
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

void PulseOutput::Voice::TimeTheEnd(const pa_timing_info& timing) {
    // The server read at read_index a moment ago (the way back here), and plays what it reads
    // sink_usec later.
    const std::int64_t read =
        timing.read_index / static_cast<std::int64_t>(sizeof(std::int16_t)) - delta_;
    const std::int64_t rest = std::max<std::int64_t>(CueEnd() - read, 0);
    const pa_usec_t at = pa_rtclock_now() - std::min(timing.transport_usec, pa_usec_t{10'000}) +
                         pa_bytes_to_usec(static_cast<std::uint64_t>(rest) * sizeof(std::int16_t),
                                          pa_stream_get_sample_spec(stream_)) +
                         timing.sink_usec + kHeardMarginUs;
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

void PulseOutput::Voice::Replace(const Request& request, std::int64_t at) {
    // The old program fades out over a few milliseconds from where the new cue takes over; the
    // cue starts once it has faded (both at once could step more than either), or at once where
    // the old one is silent.
    const std::int64_t fade = Frames(kFadeUs);
    std::vector<std::int16_t> tail(static_cast<size_t>(fade));
    bool silent = true;
    for (std::int64_t i = 0; i < fade; ++i) {
        const int sample = SampleAt(at + i);
        silent = silent && sample == 0;
        tail[static_cast<size_t>(i)] = static_cast<std::int16_t>(sample * (fade - i) / (fade + 1));
    }
    tail_ = silent ? std::vector<std::int16_t>{} : std::move(tail);
    tailAt_ = at;
    cue_ = request.samples;
    cueFrames_ = request.frames;
    cueAt_ = silent ? at : at + fade;
    serial_ = request.serial;
    awaited_ = request.awaited;
    end_ = CueEnd() + Frames(awaited_ ? kPadUs : kKeepAliveUs);
    WriteFrom(at, end_);
}

void PulseOutput::Voice::Await() {
    awaited_ = true;
    end_ = std::min(end_, CueEnd() + Frames(kPadUs));
    if (written_ > end_) {
        // Back over silence already written: the server runs dry right after the pad.
        WriteFrom(end_ - 1, end_);
    }
    AskPosition();
}

pa_usec_t PulseOutput::Voice::OutputBlock() const {
    if (aheadCount_ < ahead_.size() / 2) {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        return timing != nullptr ? timing->configured_sink_usec : kLatencyUs;
    }
    // The largest of a handful of readings falls short of the block by a little.
    const pa_usec_t largest = *std::max_element(ahead_.begin(), ahead_.end());
    return largest + largest / 4;
}

std::int16_t PulseOutput::Voice::SampleAt(std::int64_t position) const {
    int sum = 0;
    if (position >= cueAt_ && position < CueEnd()) {
        sum += cue_[position - cueAt_];
    }
    if (position >= tailAt_ && position < tailAt_ + static_cast<std::int64_t>(tail_.size())) {
        sum += tail_[static_cast<size_t>(position - tailAt_)];
    }
    return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

void PulseOutput::Voice::Feed() {
    if (!running_ || written_ >= end_) {
        return;
    }
    const size_t writable = pa_stream_writable_size(stream_);
    if (writable == static_cast<size_t>(-1) || writable < sizeof(std::int16_t)) {
        return;
    }
    const bool cueWritten = written_ >= CueEnd();
    WriteFrom(written_, std::min(end_, written_ + static_cast<std::int64_t>(writable /
                                                                            sizeof(std::int16_t))));
    if (awaited_ && !cueWritten && written_ >= CueEnd()) {
        AskPosition();  // the rest of a long cue waited for
    }
}

void PulseOutput::Voice::WriteFrom(std::int64_t position, std::int64_t until, bool onRead) {
    // Relative to where the last write ended: the library then keeps count of what the server
    // asked for also when the new sound goes back over sound written before.
    std::int64_t offset =
        onRead ? 0 : (position - written_) * static_cast<std::int64_t>(sizeof(std::int16_t));
    pa_seek_mode_t seek = onRead ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
    const std::int64_t tailEnd = tailAt_ + static_cast<std::int64_t>(tail_.size());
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
        auto* samples = static_cast<std::int16_t*>(buffer);
        const auto count = static_cast<std::int64_t>(bytes / sizeof(std::int16_t));
        for (std::int64_t i = 0; i < count;) {
            const std::int64_t at = position + i;
            if (at >= tailAt_ && at < tailEnd) {
                samples[i++] = SampleAt(at);  // the few milliseconds where the old cue fades
            } else if (at >= cueAt_ && at < CueEnd()) {
                const std::int64_t run =
                    std::min({count - i, CueEnd() - at, at < tailAt_ ? tailAt_ - at : count - i});
                std::memcpy(samples + i, cue_ + (at - cueAt_),
                            static_cast<size_t>(run) * sizeof(std::int16_t));
                i += run;
            } else {
                samples[i++] = 0;
            }
        }
        if (pa_stream_write(stream_, buffer, bytes, nullptr, offset, seek) < 0) {
            return;
        }
        offset = 0;
        seek = PA_SEEK_RELATIVE;
        position += count;
        written_ = position;
        writtenSinceSpoken_ = true;
    }
    if (written_ >= end_) {
        // All of it is with the server, which holds at most its buffer beyond what it plays.
        const pa_usec_t rest =
            pa_bytes_to_usec(static_cast<std::uint64_t>(end_ - cueAt_) * sizeof(std::int16_t),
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
    const std::int64_t at = voice->deltaKnown_ ? pa_stream_get_underflow_index(stream) : -1;
    if ((at >= 0 &&
         at / static_cast<std::int64_t>(sizeof(std::int16_t)) - voice->delta_ < voice->CueEnd()) ||
        (at < 0 && voice->written_ < voice->end_)) {
        voice->Feed();
        return;
    }
    voice->ProgramOver();
}

void PulseOutput::Voice::ProgramOver() {
    running_ = false;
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
        if (voice->written_ >= voice->end_ && pa_rtclock_now() >= voice->overBy_) {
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
    aheadCount_ = 0;
    ahead_.fill(0);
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
