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

    // What was recorded, and when: see Timeline.
    struct Moments {
        std::vector<std::pair<size_t, Clock::time_point>> told;     // index, heard then (server)
        std::vector<std::pair<size_t, Clock::time_point>> arrived;  // index after a block, arrival
    };
    std::vector<float> Take(Moments* moments) {
        const std::lock_guard lock(mutex_);
        moments->told = heard_;
        moments->arrived = arrived_;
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
            r->arrived_.emplace_back(r->samples_.size(), now);
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<std::pair<size_t, Clock::time_point>> heard_;  // sample index, when heard
    std::vector<std::pair<size_t, Clock::time_point>> arrived_;
};

// The recording's index of what was heard at a moment. The blocks arrive here at most a little
// late, never early: the earliest arrival within a second, against the index, follows the sink's
// own clock (the servers' account of each block's time drifts by tens of milliseconds over a
// minute on PipeWire). How long after its arrival a sample is heard is the servers' account, the
// median over the whole recording.
class Timeline {
  public:
    explicit Timeline(const Recorder::Moments& moments) {
        const auto& arrived = moments.arrived;
        if (arrived.empty()) {
            return;
        }
        origin_ = arrived.front().second;
        std::vector<double> offsets;  // seconds: arrival - index / rate
        for (const auto& [index, at] : arrived) {
            offsets.push_back(Seconds(at) - static_cast<double>(index) / kRate);
        }
        const size_t window = kRate;  // a second of samples either side
        for (size_t k = 0, lo = 0, hi = 0; k < arrived.size(); ++k) {
            while (arrived[lo].first + window < arrived[k].first) {
                ++lo;
            }
            while (hi + 1 < arrived.size() && arrived[hi + 1].first <= arrived[k].first + window) {
                ++hi;
            }
            const double earliest = *std::min_element(offsets.begin() + static_cast<long>(lo),
                                                      offsets.begin() + static_cast<long>(hi) + 1);
            blocks_.push_back({static_cast<double>(arrived[k].first), earliest});
        }
        std::vector<double> latency;
        for (const auto& [index, at] : moments.told) {
            latency.push_back(Seconds(at) - ArrivalOf(static_cast<double>(index)));
        }
        if (!latency.empty()) {
            std::nth_element(latency.begin(),
                             latency.begin() + static_cast<long>(latency.size() / 2),
                             latency.end());
            latency_ = latency[latency.size() / 2];
        }
    }

    long IndexAt(Clock::time_point t) const {
        if (blocks_.empty()) {
            return 0;
        }
        const double at = Seconds(t) - latency_;
        // The block whose arrival is the last before t.
        auto it = std::upper_bound(
            blocks_.begin(), blocks_.end(), at,
            [](double v, const Block& b) { return v < b.index / kRate + b.offset; });
        if (it != blocks_.begin()) {
            --it;
        }
        return std::lround((at - it->offset) * kRate);
    }

  private:
    struct Block {
        double index;   // the recording's index after the block
        double offset;  // seconds: earliest arrival - index / rate, nearby
    };

    double Seconds(Clock::time_point t) const {
        return std::chrono::duration<double>(t - origin_).count();
    }
    double ArrivalOf(double index) const {
        auto it = std::lower_bound(blocks_.begin(), blocks_.end(), index,
                                   [](const Block& b, double v) { return b.index < v; });
        if (it == blocks_.end()) {
            --it;
        }
        return index / kRate + it->offset;
    }

    Clock::time_point origin_{};
    std::vector<Block> blocks_;
    double latency_ = 0;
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
