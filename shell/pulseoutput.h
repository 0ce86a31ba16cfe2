// SPDX-License-Identifier: MIT
// The cues' one voice on the sound server (PulseAudio, or PipeWire through its PulseAudio
// service): one playback stream, opened once and fed from the client library's own thread.
//
// Nothing here waits for the server on the caller's thread: connecting happens beside the
// program, Start only hands over which samples to play, and a missing, hung, stopped or dead
// server means silence until it answers again.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "shell/cueoutput.h"

struct pa_context;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;
struct pa_stream;
struct pa_threaded_mainloop;

namespace shell {

class PulseOutput final : public CueOutput {
  public:
    // How a new cue replaces one that still sounds.
    enum class Restart {
        // The stream asks for more sound and gets it from the new cue's beginning; what the server
        // already holds of the old cue (a few milliseconds) still plays.
        FromNextRequest,
        // The server drops what it holds and is fed the new cue at once.
        Flush,
    };

    // server: an address as in PULSE_SERVER; empty for the usual server of the session.
    explicit PulseOutput(int sampleRate, std::string server = {},
                         Restart restart = Restart::FromNextRequest);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void Start(std::span<const std::int16_t> samples) override;
    void WaitForEnd(Clock::time_point deadline) override;

    // Whether the stream is open on a server now.
    bool Ready() const;

  private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, size_t bytes, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnQuiet(pa_mainloop_api* api, pa_time_event* event, const timeval* time,
                        void* self);

    // All of these run under the loop's lock.
    void Connect();
    void OpenStream();
    void ScheduleDrop();
    void CloseStream();
    void ArmQuiet(std::uint64_t afterUs);
    bool ContextReady() const;
    void Drop();
    bool StreamReady() const;
    void Feed();
    void Cork(bool cork);
    void Finish();

    const int sampleRate_;
    const std::string server_;
    const Restart restart_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool dropScheduled_ = false;
    pa_time_event* quiet_ = nullptr;  // corks, then closes, the stream after a quiet spell
    Clock::time_point lastAttempt_{};

    // What sounds, under the loop's lock: the samples as bytes and how far they have been written.
    const char* clip_ = nullptr;
    size_t clipBytes_ = 0;
    size_t offset_ = 0;
    Clock::time_point asked_{};
    // Bytes written to the stream since it was opened, and where the current cue ends in them.
    std::int64_t written_ = 0;
    std::int64_t clipEnd_ = -1;
    bool corked_ = true;

    // Whether the cue started last is over (or will never be heard); PlayToEnd waits on it.
    std::mutex doneMutex_;
    std::condition_variable doneChanged_;
    bool done_ = true;
};

}  // namespace shell
