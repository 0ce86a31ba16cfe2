// SPDX-License-Identifier: MIT
// The sound library's side of the cues' stream: its thread and main loop, the connection, the
// stream and its callbacks, each passed on to the CueStream, which decides what to do; and the
// caller's side, which hands the latest cue to the sound thread without ever waiting for it.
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

#include <QLoggingCategory>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "shell/sound/cuestream.h"

namespace sound {

namespace {

using namespace std::chrono_literals;

// What the stream does, for a maintainer: QT_LOGGING_RULES="brikka.sound.debug=true". Times are
// the sound library's clock in microseconds, positions our count of samples.
Q_LOGGING_CATEGORY(soundTrace, "brikka.sound", QtWarningMsg)

// How long the output, when it goes, waits for the sound thread to let go of the server.
constexpr auto kLetGoPatience = 300ms;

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
class PulseOutput::Voice final : public ServerLink {
  public:
    Voice(int sampleRate, std::string server)
        : server_(std::move(server)), settings_(Settings(sampleRate)), stream_(*this, settings_) {}

    bool Launch();
    void Ask(std::span<const std::int16_t> samples);
    void WaitForEnd(Clock::time_point deadline);
    bool Ready();
    // True once the sound thread has let go of the server; it may then be stopped and freed.
    bool LetGo();
    void Free();

    // ---- The stream's link to the server, on the sound thread.
    Stage stage() const override;
    bool hasStream() const override { return pa_ != nullptr; }
    Micros Now() const override { return pa_rtclock_now(); }
    void Connect() override;
    void OpenStream() override;
    void CloseStream() override;
    Frame Writable() const override;
    Frame Write(const CueTimeline& program, Frame from, Frame until, Frame seek,
                bool whereRead) override;
    void Cork(bool cork) override {
        qCDebug(soundTrace) << pa_rtclock_now() << "cork" << cork;
        Forget(pa_stream_cork(pa_, cork ? 1 : 0, nullptr, nullptr));
    }
    void AskTiming() override { Forget(pa_stream_update_timing_info(pa_, &Voice::OnTiming, this)); }
    void WakeAt(Alarm alarm, Micros at) override;
    void Heard(std::uint64_t serial) override;

  private:
    static CueStream::Settings Settings(int sampleRate) {
        CueStream::Settings settings;
        settings.sampleRate = sampleRate;
        return settings;
    }

    // The library's callbacks; like everything on the sound thread, under the loop's lock.
    static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context*, const pa_server_info* info, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream*, size_t, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnStarted(pa_stream*, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnAlarm(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self);
    static void ConnectLater(pa_mainloop_api*, void* self);
    static void DropLater(pa_mainloop_api*, void* self);

    void ScheduleDrop();
    void Drop();
    void Publish();

    const std::string server_;
    const CueStream::Settings settings_;

    // ---- Shared with the caller, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    CueRequest asked_;
    bool quit_ = false;
    bool letGo_ = false;
    bool connected_ = false;
    bool streamReady_ = false;
    std::uint64_t heardSerial_ = 0;

    // ---- The sound thread's own.
    CueStream stream_;
    pa_threaded_mainloop* loop_ = nullptr;
    int wake_ = -1;
    pa_io_event* wakeEvent_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* pa_ = nullptr;
    bool dropScheduled_ = false;
    bool quitting_ = false;
    pa_time_event* quiet_ = nullptr;
    pa_time_event* heard_ = nullptr;
    pa_time_event* topUp_ = nullptr;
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
    pa_mainloop_api_once(api, &Voice::ConnectLater, this);
    return wakeEvent_ != nullptr && pa_threaded_mainloop_start(loop_) >= 0;
}

void PulseOutput::Voice::Ask(std::span<const std::int16_t> samples) {
    {
        const std::lock_guard lock(mutex_);
        asked_.samples = samples;
        asked_.at = Clock::now();
        ++asked_.serial;
        asked_.awaited = false;
        qCDebug(soundTrace) << pa_rtclock_now() << "play" << asked_.serial << samples.size();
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
    CueRequest request;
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
    qCDebug(soundTrace) << pa_rtclock_now() << "asked" << request.serial << request.awaited
                        << request.samples.size();
    voice->stream_.Asked(request);
}

void PulseOutput::Voice::ConnectLater(pa_mainloop_api*, void* self) {
    static_cast<Voice*>(self)->stream_.Start(Clock::now());
}

void PulseOutput::Voice::DropLater(pa_mainloop_api*, void* self) {
    static_cast<Voice*>(self)->Drop();
}

ServerLink::Stage PulseOutput::Voice::stage() const {
    if (dropScheduled_) {
        return Stage::Dropping;
    }
    if (context_ == nullptr) {
        return Stage::None;
    }
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        return Stage::Connecting;
    }
    return pa_ != nullptr && pa_stream_get_state(pa_) == PA_STREAM_READY ? Stage::Open
                                                                         : Stage::Connected;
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
            voice->stream_.Connected();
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
    static_cast<Voice*>(self)->stream_.ServerIsPipeWire(
        info != nullptr && info->server_name != nullptr &&
        std::strstr(info->server_name, "PipeWire") != nullptr);
}

void PulseOutput::Voice::OpenStream() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(settings_.sampleRate),
                                1};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    pa_ = pa_stream_new_with_proplist(context_, "Cues", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (pa_ == nullptr) {
        ScheduleDrop();
        return;
    }
    pa_stream_set_state_callback(pa_, &Voice::OnStreamState, this);
    pa_stream_set_write_callback(pa_, &Voice::OnWritable, this);
    pa_stream_set_underflow_callback(pa_, &Voice::OnUnderflow, this);
    pa_stream_set_started_callback(pa_, &Voice::OnStarted, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // With PA_STREAM_ADJUST_LATENCY both servers run their output (tlength - 2 x minreq) / 2
    // behind what they take from the stream.
    attributes.tlength = static_cast<std::uint32_t>(
        pa_usec_to_bytes(2 * settings_.latency + 2 * settings_.requestStep, &format));
    attributes.minreq =
        static_cast<std::uint32_t>(pa_usec_to_bytes(settings_.requestStep, &format));
    // Play as soon as there is any sound; once it has run dry the stream waits for more.
    attributes.prebuf = static_cast<std::uint32_t>(pa_frame_size(&format));
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(pa_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        ScheduleDrop();
    }
}

void PulseOutput::Voice::OnStreamState(pa_stream* stream, void* self) {
    auto* voice = static_cast<Voice*>(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            qCDebug(soundTrace) << pa_rtclock_now() << "open";
            voice->Publish();
            voice->stream_.StreamOpened();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            voice->ScheduleDrop();
            break;
        default:
            break;
    }
}

void PulseOutput::Voice::OnWritable(pa_stream*, size_t, void* self) {
    static_cast<Voice*>(self)->stream_.Writable();
}

void PulseOutput::Voice::OnStarted(pa_stream*, void* self) {
    static_cast<Voice*>(self)->stream_.Started();
}

void PulseOutput::Voice::OnUnderflow(pa_stream* stream, void* self) {
    const std::int64_t index = pa_stream_get_underflow_index(stream);
    qCDebug(soundTrace) << pa_rtclock_now() << "underflow" << index;
    static_cast<Voice*>(self)->stream_.Underflow(
        index >= 0 ? std::optional<Frame>(index / static_cast<std::int64_t>(sizeof(std::int16_t)))
                   : std::nullopt);
}

void PulseOutput::Voice::OnTiming(pa_stream* stream, int success, void* self) {
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    std::optional<TimingReply> reply;
    if (timing != nullptr) {
        constexpr auto kSample = static_cast<std::int64_t>(sizeof(std::int16_t));
        reply.emplace();
        if (!timing->read_index_corrupt) {
            reply->read = timing->read_index / kSample;
        }
        if (!timing->write_index_corrupt) {
            reply->write = timing->write_index / kSample;
        }
        reply->outputDelay = timing->sink_usec;
        reply->transport = timing->transport_usec;
        reply->configuredDelay = timing->configured_sink_usec;
        reply->at = pa_rtclock_now();
    }
    if (reply) {
        qCDebug(soundTrace) << pa_rtclock_now() << "reply" << reply->read.value_or(-1)
                            << reply->write.value_or(-1) << reply->outputDelay << reply->transport;
    } else {
        qCDebug(soundTrace) << pa_rtclock_now() << "no reply" << success;
    }
    static_cast<Voice*>(self)->stream_.Replied(success != 0, reply);
}

Frame PulseOutput::Voice::Writable() const {
    const size_t writable = pa_stream_writable_size(pa_);
    if (writable == static_cast<size_t>(-1)) {
        return 0;
    }
    return static_cast<Frame>(writable / sizeof(std::int16_t));
}

Frame PulseOutput::Voice::Write(const CueTimeline& program, Frame from, Frame until, Frame seek,
                                bool whereRead) {
    // Relative to where the last write ended: the library then keeps count of what the server
    // asked for also when the new sound goes back over sound written before.
    std::int64_t offset = seek * static_cast<std::int64_t>(sizeof(std::int16_t));
    pa_seek_mode_t mode = whereRead ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
    qCDebug(soundTrace) << pa_rtclock_now() << "write" << from << until << seek << whereRead;
    Frame position = from;
    while (position < until) {
        void* buffer = nullptr;
        size_t bytes = static_cast<size_t>(until - position) * sizeof(std::int16_t);
        if (pa_stream_begin_write(pa_, &buffer, &bytes) < 0 || buffer == nullptr) {
            break;
        }
        bytes -= bytes % sizeof(std::int16_t);
        if (bytes == 0) {
            pa_stream_cancel_write(pa_);
            break;
        }
        const auto count = static_cast<Frame>(bytes / sizeof(std::int16_t));
        program.Render(position, {static_cast<std::int16_t*>(buffer), static_cast<size_t>(count)});
        if (pa_stream_write(pa_, buffer, bytes, nullptr, offset, mode) < 0) {
            break;
        }
        offset = 0;
        mode = PA_SEEK_RELATIVE;
        position += count;
    }
    return position;
}

void PulseOutput::Voice::WakeAt(Alarm alarm, Micros at) {
    if (context_ == nullptr) {
        return;
    }
    pa_time_event*& timer =
        alarm == Alarm::Quiet ? quiet_ : (alarm == Alarm::Heard ? heard_ : topUp_);
    if (timer == nullptr) {
        timer = pa_context_rttime_new(context_, at, &Voice::OnAlarm, this);
    } else {
        pa_context_rttime_restart(context_, timer, at);
    }
}

void PulseOutput::Voice::OnAlarm(pa_mainloop_api*, pa_time_event* event, const timeval*,
                                 void* self) {
    auto* voice = static_cast<Voice*>(self);
    voice->stream_.Woken(event == voice->quiet_   ? Alarm::Quiet
                         : event == voice->heard_ ? Alarm::Heard
                                                  : Alarm::TopUp);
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
    if (pa_ == nullptr) {
        return;
    }
    qCDebug(soundTrace) << pa_rtclock_now() << "close";
    pa_stream_set_state_callback(pa_, nullptr, nullptr);
    pa_stream_set_write_callback(pa_, nullptr, nullptr);
    pa_stream_set_underflow_callback(pa_, nullptr, nullptr);
    pa_stream_set_started_callback(pa_, nullptr, nullptr);
    if (pa_stream_get_state(pa_) == PA_STREAM_READY) {
        pa_stream_disconnect(pa_);
    }
    pa_stream_unref(pa_);
    pa_ = nullptr;
    Publish();
}

void PulseOutput::Voice::Drop() {
    qCDebug(soundTrace) << pa_rtclock_now() << "drop";
    dropScheduled_ = false;
    CloseStream();
    for (pa_time_event** timer : {&quiet_, &heard_, &topUp_}) {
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
    Publish();
    stream_.Dropped();
}

void PulseOutput::Voice::Publish() {
    const Stage now = stage();
    {
        const std::lock_guard lock(mutex_);
        connected_ = now == Stage::Connected || now == Stage::Open;
        streamReady_ = now == Stage::Open;
    }
    changed_.notify_all();
}

void PulseOutput::Voice::Heard(std::uint64_t serial) {
    qCDebug(soundTrace) << pa_rtclock_now() << "heard" << serial;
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
