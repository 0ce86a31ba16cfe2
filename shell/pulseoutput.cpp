// SPDX-License-Identifier: MIT
#include "shell/pulseoutput.h"

#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace shell {

namespace {

using namespace std::chrono_literals;

// How much sound the server holds ahead of what is heard: a new cue replaces the old one after
// at most this much. The server's output then runs with about (buffer - 2 x request) / 2 of
// latency (30 ms) and wakes that often while the stream is open; less would cost the server
// more than the game. Each request wakes both sides: a 40 ms fall step costs about three.
constexpr pa_usec_t kBufferUs = 100'000;
constexpr pa_usec_t kRequestUs = 20'000;
// After the server failed, the next cue tries again, but not more often than this.
constexpr auto kRetryAfter = 1s;
// A cue asked for while the stream was being opened still plays when it is at most this old.
constexpr auto kFresh = 1000ms;
// Once a cue has been heard to its end the stream is corked when no other cue follows within
// this time, and closed when none follows for longer: a corked stream still keeps the server's
// output awake at the stream's low latency. Corking at every cue's end would cost both sides
// more than it saves while cues follow each other every few hundred milliseconds.
constexpr pa_usec_t kCorkAfterUs = 500'000;
constexpr pa_usec_t kCloseAfterUs = 5'000'000;

// Runs under the loop's lock, like every callback of the loop.
template <void (PulseOutput::*Method)()>
void Deferred(pa_mainloop_api*, void* self) {
    (static_cast<PulseOutput*>(self)->*Method)();
}

void Forget(pa_operation* operation) {
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

// Holds the loop's lock for a scope.
class Locked {
  public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

}  // namespace

PulseOutput::PulseOutput(int sampleRate, std::string server, Restart restart)
    : sampleRate_(sampleRate), server_(std::move(server)), restart_(restart) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_set_name(loop_, "brikka-sound");
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    // Even creating the connection reads configuration; leave all of it to the loop's thread.
    const Locked lock(loop_);
    lastAttempt_ = Clock::now();
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &Deferred<&PulseOutput::Connect>,
                         this);
}

PulseOutput::~PulseOutput() {
    if (loop_ == nullptr) {
        return;
    }
    // The loop's thread first, so that no callback runs while the stream and connection go.
    pa_threaded_mainloop_stop(loop_);
    Drop();
    pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::Ready() const {
    if (loop_ == nullptr) {
        return false;
    }
    const Locked lock(loop_);
    return StreamReady();
}

void PulseOutput::Start(std::span<const std::int16_t> samples) {
    if (loop_ == nullptr) {
        return;
    }
    const Locked lock(loop_);
    {
        // Under the loop's lock, so that the end of the cue before cannot count for this one.
        const std::lock_guard done(doneMutex_);
        done_ = false;
    }
    clip_ = reinterpret_cast<const char*>(samples.data());
    clipBytes_ = samples.size_bytes();
    offset_ = 0;
    clipEnd_ = -1;
    asked_ = Clock::now();
    if (StreamReady()) {
        if (restart_ == Restart::Flush && !corked_) {
            Forget(pa_stream_flush(stream_, nullptr, nullptr));
        }
        // Written while still corked, the sound is there the moment the stream runs.
        Feed();
        if (corked_) {
            Cork(false);
        }
        return;
    }
    if (ContextReady()) {
        if (stream_ == nullptr) {
            OpenStream();  // closed after a quiet spell; the cue plays once it is open
        }
        return;
    }
    if (context_ == nullptr && !dropScheduled_ && asked_ - lastAttempt_ >= kRetryAfter) {
        lastAttempt_ = asked_;
        pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &Deferred<&PulseOutput::Connect>,
                             this);
    }
}

void PulseOutput::WaitForEnd(Clock::time_point deadline) {
    if (loop_ == nullptr) {
        return;
    }
    {
        const Locked lock(loop_);
        if (!ContextReady() || clip_ == nullptr) {
            return;  // nothing will be heard
        }
    }
    std::unique_lock done(doneMutex_);
    doneChanged_.wait_until(done, deadline, [this] { return done_; });
}

void PulseOutput::Connect() {
    if (context_ != nullptr) {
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
    pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
    // Never start a server of our own: that would wait for it here.
    if (pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        ScheduleDrop();
    }
}

void PulseOutput::OpenStream() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sampleRate_), 1};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    stream_ = pa_stream_new_with_proplist(context_, "Cues", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
        ScheduleDrop();
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::OnWritable, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::OnUnderflow, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferUs, &format));
    // Play as soon as there is any sound, also a cue shorter than the buffer; after an underrun
    // the stream waits for sound again instead of running on into silence.
    attributes.prebuf = static_cast<std::uint32_t>(pa_frame_size(&format));
    // Asked for in steps of this size; left to itself the server asks for every few samples.
    attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUs, &format));
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    written_ = 0;
    clipEnd_ = -1;
    corked_ = true;
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        ScheduleDrop();
    }
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            output->OpenStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            output->ScheduleDrop();
            output->Finish();
            break;
        default:
            break;
    }
}

void PulseOutput::OnStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // A cue asked for while connecting plays only if it is still the news of the moment.
            if (output->clip_ != nullptr && output->offset_ == 0 &&
                Clock::now() - output->asked_ <= kFresh) {
                output->Feed();
                output->Cork(false);
            } else {
                output->clip_ = nullptr;
                output->Finish();
                output->ArmQuiet(kCloseAfterUs);
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            output->ScheduleDrop();
            output->Finish();
            break;
        default:
            break;
    }
}

void PulseOutput::OnWritable(pa_stream*, size_t, void* self) {
    static_cast<PulseOutput*>(self)->Feed();
}

void PulseOutput::OnUnderflow(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (output->clip_ == nullptr || output->offset_ < output->clipBytes_ || output->corked_) {
        return;  // more of the cue is on its way
    }
    // A gap before the cue's end (the stream ran dry while the cue was being started) is not its
    // end. After a flush the byte count no longer says where the server is, so any gap ends it.
    if (output->restart_ == Restart::FromNextRequest &&
        pa_stream_get_underflow_index(stream) < output->clipEnd_) {
        return;
    }
    output->clip_ = nullptr;
    output->Finish();
    output->ArmQuiet(kCorkAfterUs);
}

void PulseOutput::OnQuiet(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (output->clip_ != nullptr || output->stream_ == nullptr || output->dropScheduled_) {
        return;  // a cue sounds; its end arms the timer again
    }
    // Nothing sounds: the server need not run for us.
    if (!output->corked_) {
        output->Cork(true);
        output->ArmQuiet(kCloseAfterUs);
        return;
    }
    output->CloseStream();
}

void PulseOutput::ArmQuiet(std::uint64_t afterUs) {
    if (context_ == nullptr) {
        return;
    }
    const pa_usec_t at = pa_rtclock_now() + afterUs;
    if (quiet_ == nullptr) {
        quiet_ = pa_context_rttime_new(context_, at, &PulseOutput::OnQuiet, this);
    } else {
        pa_context_rttime_restart(context_, quiet_, at);
    }
}

void PulseOutput::Feed() {
    if (clip_ == nullptr || offset_ >= clipBytes_) {
        return;
    }
    const size_t writable = pa_stream_writable_size(stream_);
    if (writable == static_cast<size_t>(-1)) {
        return;
    }
    size_t bytes = std::min(writable, clipBytes_ - offset_);
    bytes -= bytes % sizeof(std::int16_t);
    if (bytes == 0) {
        return;
    }
    if (pa_stream_write(stream_, clip_ + offset_, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        return;
    }
    offset_ += bytes;
    written_ += static_cast<std::int64_t>(bytes);
    if (offset_ >= clipBytes_) {
        clipEnd_ = written_;
    }
}

void PulseOutput::Cork(bool cork) {
    Forget(pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr));
    corked_ = cork;
}

bool PulseOutput::ContextReady() const {
    return context_ != nullptr && !dropScheduled_ &&
           pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseOutput::StreamReady() const {
    return stream_ != nullptr && !dropScheduled_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseOutput::ScheduleDrop() {
    // Not inside the library's own callbacks: the connection is let go on the loop's next turn.
    if (dropScheduled_) {
        return;
    }
    dropScheduled_ = true;
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &Deferred<&PulseOutput::Drop>, this);
}

void PulseOutput::CloseStream() {
    if (stream_ == nullptr) {
        return;
    }
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        pa_stream_disconnect(stream_);
    }
    pa_stream_unref(stream_);
    stream_ = nullptr;
    corked_ = true;
}

void PulseOutput::Drop() {
    dropScheduled_ = false;
    CloseStream();
    if (quiet_ != nullptr) {
        pa_threaded_mainloop_get_api(loop_)->time_free(quiet_);
        quiet_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    corked_ = true;
    Finish();
}

void PulseOutput::Finish() {
    {
        const std::lock_guard done(doneMutex_);
        done_ = true;
    }
    doneChanged_.notify_all();
}

}  // namespace shell
