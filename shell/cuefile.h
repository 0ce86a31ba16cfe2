// Where a sound cue lives and whether its file can be played.
#pragma once

#include <QString>

#include <optional>

namespace shell {

inline constexpr int kFirstCue = 1;
inline constexpr int kLastCue = 11;
inline constexpr int kGoodbyeCue = 10;  // played to its end before the program ends
// A cue is a short sound; anything larger is not one of ours and would stall start-up.
inline constexpr qint64 kMaxCueFileBytes = 8 * 1024 * 1024;

// "Brikka07.dat" and so on, joined to the directory with exactly one separator.
QString CueFilePath(const QString& directory, int cue);

// The length in milliseconds of the sound in a PCM WAV file, or nothing when the file cannot be a
// cue: not a regular file, unreadable, too large, or without a well-formed header and sound data.
// Opens nothing that could block (a FIFO of that name stays untouched).
std::optional<int> PlayableLengthMs(const QString& path);

}  // namespace shell
