// SPDX-License-Identifier: MIT
// The stream on the sound server lives in a module of its own beside the executable, with the
// sound library and the dozen libraries that library pulls in. The game loads it only when the
// sound starts, after the window's first picture: until then none of them is loaded, and none
// takes memory or time from the start.
#pragma once

#include <QString>

#include <memory>

#include "shell/sound/cueoutput.h"

namespace sound {

// What the module gives: a new output for mono 16-bit samples at the rate, owned by the caller.
using ServerOutputMaker = CueOutput* (*)(int sampleRate);
// The name under which the module gives it.
inline constexpr char kServerOutputMaker[] = "brikka_make_server_output";

// The output on the sound server, from the module in the folder; null, with one line on stderr
// saying why, when the module is missing or cannot be loaded: the game is then silent.
std::unique_ptr<CueOutput> OpenServerOutput(const QString& folder, int sampleRate);

}  // namespace sound
