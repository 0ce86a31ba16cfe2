// SPDX-License-Identifier: MIT
// Where a sound cue lives, whether its file can be played, and its sound decoded into memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ports.h"

namespace sound {

// The cue files are numbered as the engine's cues: Brikka01.dat .. Brikka11.dat.
inline constexpr int kFirstCue = 1;
inline constexpr int kLastCue = engine::kCueCount;
// A cue is a short sound; anything larger is not one of ours and would stall start-up.
inline constexpr qint64 kMaxCueFileBytes = 8 * 1024 * 1024;
// Sound beyond this is never heard (a new cue or the end of the program cuts it off long before),
// so it is not kept in memory.
inline constexpr int kMaxCueMs = 10000;

// The folder of the executable, where the cue files lie. Its name may be bytes that are no text
// in any encoding: then the folder is reached through a descriptor, opened into *held, that the
// caller keeps open while the cues are read, so that no byte of its name is ever decoded.
QString CueFolder(int* held);

// "Brikka07.dat" and so on, joined to the directory with exactly one separator.
QString CueFilePath(const QString& directory, int cue);

// A cue's sound: mono 16-bit samples at the file's own rate.
struct CueSound {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    // The length of the whole file's sound, also when the samples were cut at kMaxCueMs.
    qint64 lengthMs = 0;
};

// The bytes of a cue file, read through the one descriptor that was checked: nothing when it is
// not a regular file, cannot be read or is too large. Opens nothing that could block (a FIFO of
// that name stays untouched) and never opens the name twice.
std::optional<QByteArray> ReadCueFile(const QString& path);

// The sound of a PCM (8, 16, 24 or 32 bit) or 32-bit float WAV, mixed down to mono; nothing when
// the bytes are not one with sound data in it.
std::optional<CueSound> DecodeCue(const QByteArray& wav);

// Both of the above: what the player keeps of the cue file at path.
std::optional<CueSound> LoadCue(const QString& path);

// The length in milliseconds of the sound in a cue file, or nothing when it cannot be a cue.
std::optional<qint64> PlayableLengthMs(const QString& path);

// The samples of a sound at another rate (linear interpolation); the same samples at the same rate.
std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& samples, int fromRate,
                                   int toRate);

}  // namespace sound
