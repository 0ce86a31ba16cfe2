// SPDX-License-Identifier: MIT
// The ears of the hearing benchmarks: the null sink's monitor of the sound server at PULSE_SERVER
// (brikka_null.monitor, as scripts/session.sh and scripts/pipewire.sh make it), recorded 20 ms at
// a time with the moment the server says each block is heard, so that a moment of the monotonic
// clock (a call to the player, a key the X server took) can be found in the recording; and the
// figures kept of what was heard.
#pragma once

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ports.h"
#include "tests/e2e/cuefind.h"

namespace hearing {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using cuefind::kRate;
using cuefind::kSamplesPerMs;
using engine::Cue;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline void Sleep(Clock::duration d) {
    std::this_thread::sleep_for(d);
}

// The monitor of the null sink, 20 ms at a time; with every block, the moment the server says
// its first sample is heard.
class Recorder {
  public:
    ~Recorder() { Stop(); }

    bool Start() {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) {
            return false;
        }
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "cue_hearing recorder");
        pa_context_set_state_callback(context_, &Recorder::OnState, this);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
                pa_threaded_mainloop_unlock(loop_);
                return false;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        stream_ = pa_stream_new(context_, "cue_hearing", &format, nullptr);
        pa_stream_set_read_callback(stream_, &Recorder::OnRead, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20'000, &format));
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        pa_stream_connect_record(stream_, "brikka_null.monitor", &attributes, flags);
        pa_threaded_mainloop_unlock(loop_);
        const auto deadline = Clock::now() + 10s;
        while (Samples() < kRate / 2 && Clock::now() < deadline) {
            Sleep(10ms);
        }
        return Samples() >= kRate / 2;
    }

    void Stop() {
        if (loop_ == nullptr) {
            return;
        }
        pa_threaded_mainloop_stop(loop_);
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }

    size_t Samples() {
        const std::lock_guard lock(mutex_);
        return samples_.size();
    }

    std::vector<float> Take(std::vector<std::pair<size_t, Clock::time_point>>* heard) {
        const std::lock_guard lock(mutex_);
        *heard = heard_;
        return samples_;
    }

  private:
    static void OnState(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<Recorder*>(self)->loop_, 0);
    }

    static void OnRead(pa_stream* stream, size_t, void* self) {
        auto* r = static_cast<Recorder*>(self);
        const auto now = Clock::now();
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
                break;
            }
            const std::lock_guard lock(r->mutex_);
            pa_usec_t streamUs = 0;
            if (pa_stream_get_time(stream, &streamUs) == 0) {
                // The sample streamUs x rate into the stream is heard now.
                const double index = static_cast<double>(r->samples_.size());
                r->heard_.emplace_back(r->samples_.size(),
                                       now - std::chrono::microseconds(streamUs) +
                                           std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(index / kRate)));
            }
            const size_t count = bytes / 2;
            if (data == nullptr) {
                r->samples_.insert(r->samples_.end(), count, 0.0f);  // a hole
            } else {
                const auto* s = static_cast<const std::int16_t*>(data);
                for (size_t i = 0; i < count; ++i) {
                    r->samples_.push_back(static_cast<float>(s[i]) / 32768.0f);
                }
            }
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<std::pair<size_t, Clock::time_point>> heard_;  // sample index, when heard
};

// The recording's index of what was heard at a moment, from the block heard last before it.
class Timeline {
  public:
    explicit Timeline(std::vector<std::pair<size_t, Clock::time_point>> heard)
        : heard_(std::move(heard)) {}

    long IndexAt(Clock::time_point t) const {
        auto it = std::upper_bound(heard_.begin(), heard_.end(), t,
                                   [](Clock::time_point v, const auto& h) { return v < h.second; });
        if (it != heard_.begin()) {
            --it;
        }
        if (it == heard_.end()) {
            return 0;
        }
        return static_cast<long>(it->first) + std::lround(Ms(t - it->second) * kSamplesPerMs);
    }

  private:
    std::vector<std::pair<size_t, Clock::time_point>> heard_;
};

struct Stats {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Median() const {
        if (values.empty()) {
            return NAN;
        }
        auto v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Max() const {
        return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
    }
};

inline const char* Name(Cue cue) {
    static const std::array<const char*, engine::kCueCount + 1> names{
        "?",    "fall step", "fast fall", "turn",     "landing", "game over",
        "move", "rows",      "welcome",   "level ok", "goodbye", "finished"};
    const int n = static_cast<int>(cue);
    return n >= 1 && n <= engine::kCueCount ? names[n] : "?";
}

}  // namespace hearing
