// SPDX-License-Identifier: MIT
// The sound server's module: what the game finds in it when the sound starts.
#include "shell/sound/pulseoutput.h"
#include "shell/sound/servermodule.h"

extern "C" __attribute__((visibility("default"))) sound::CueOutput* brikka_make_server_output(
    int sampleRate) {
    return new sound::PulseOutput(sampleRate);
}

// The game and the module agree on the type.
static_assert(std::is_same_v<decltype(&brikka_make_server_output), sound::ServerOutputMaker>);
