// SPDX-License-Identifier: MIT
// The cues' one voice on the sound server (PulseAudio, or PipeWire through its PulseAudio
// service): one playback stream, opened beside the program and fed from a thread of its own.
//
// Nothing the caller does waits for the server or for the client library: Start hands the samples
// to the sound thread and returns, even while that thread is caught inside the library (a cookie
// file that never answers, a server that never replies). A missing, hung, stopped or dead server
// means silence until it answers again.
#pragma once

#include <string>

#include "shell/sound/cueoutput.h"

namespace sound {

class PulseOutput final : public CueOutput {
  public:
    // server: an address as in PULSE_SERVER; empty for the usual server of the session.
    explicit PulseOutput(int sampleRate, std::string server = {});
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void Start(std::span<const std::int16_t> samples) override;
    void WaitForEnd(Clock::time_point deadline) override;

    // Whether the stream is open on a server now.
    bool Ready() const;

  private:
    class Voice;
    // Owned, except when its thread never lets go of the client library: then it is left to the
    // end of the process rather than freed under that thread.
    Voice* voice_;
};

}  // namespace sound
