// SPDX-License-Identifier: MIT
// Writes the game's sound cues, one for each of the engine's cues and named as the player looks for
// it, as 16-bit mono PCM WAV files into the directory given on the command line, and lists their
// names, one a line, in the list file given after it. Every sound is synthesised here from a table
// of tones; the build runs this program, places the files beside the game and installs what the
// list names.
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/ports.h"
#include "shell/sound/cuefile.h"

namespace {

constexpr int kSampleRate = 22050;

enum class Wave { Sine, Soft };  // Soft: a sine with a little of its third harmonic, rounder

// One tone of a cue: it starts at startMs, glides from fromHz to toHz and fades out.
struct Tone {
    int startMs;
    int lengthMs;
    double fromHz;
    double toHz;
    double level;  // 0..1 of full scale
    Wave wave = Wave::Sine;
};

// How one of the engine's cues sounds.
struct Recipe {
    engine::Cue cue;
    int lengthMs;
    std::vector<Tone> tones;
};

// The frequent cues (the fall steps, normal and fast, and the move) are short and quiet; the fast
// step is high and the normal one low so that a fast fall is easy to tell from a normal one. The
// goodbye cue stays under a second because the program waits for it before it ends.
const std::array<Recipe, engine::kCueCount>& Recipes() {
    using enum engine::Cue;
    static const std::array<Recipe, engine::kCueCount> recipes{{
        {FallStep, 40, {{0, 40, 520, 480, 0.10}}},
        {FastFallStep, 30, {{0, 30, 2400, 2400, 0.14}}},        // fast fall step
        {Turn, 70, {{0, 70, 700, 1150, 0.22, Wave::Soft}}},     // rotation
        {Landing, 120, {{0, 120, 190, 90, 0.45, Wave::Soft}}},  // landing thud
        {GameOver,
         1300,  // game over: falling steps
         {{0, 300, 440, 440, 0.35, Wave::Soft},
          {300, 300, 370, 370, 0.35, Wave::Soft},
          {600, 300, 311, 311, 0.35, Wave::Soft},
          {900, 400, 262, 196, 0.40, Wave::Soft}}},
        {Move, 25, {{0, 25, 1300, 1300, 0.07}}},          // move
        {RowsCleared, 320, {{0, 320, 600, 1800, 0.30}}},  // rows cleared: a bright sweep
        {Welcome,
         640,  // welcome: a rising triad
         {{0, 200, 523, 523, 0.30, Wave::Soft},
          {160, 200, 659, 659, 0.30, Wave::Soft},
          {320, 320, 784, 784, 0.30, Wave::Soft}}},
        {LevelComplete,
         900,  // level complete
         {{0, 150, 523, 523, 0.30},
          {150, 150, 659, 659, 0.30},
          {300, 150, 784, 784, 0.30},
          {450, 450, 1047, 1047, 0.32}}},
        {Goodbye,
         700,  // goodbye: a falling triad
         {{0, 220, 784, 784, 0.28, Wave::Soft},
          {200, 220, 659, 659, 0.28, Wave::Soft},
          {400, 300, 523, 523, 0.28, Wave::Soft}}},
        {Finished,
         2000,  // the finished game: a fanfare
         {{0, 250, 523, 523, 0.30, Wave::Soft},
          {250, 250, 659, 659, 0.30, Wave::Soft},
          {500, 250, 784, 784, 0.30, Wave::Soft},
          {750, 500, 1047, 1047, 0.30, Wave::Soft},
          {1250, 750, 784, 1047, 0.25},
          {1250, 750, 523, 523, 0.20, Wave::Soft}}},
    }};
    return recipes;
}

std::vector<double> Render(const Recipe& cue) {
    std::vector<double> mix(static_cast<size_t>(cue.lengthMs) * kSampleRate / 1000, 0.0);
    for (const Tone& tone : cue.tones) {
        const size_t first = static_cast<size_t>(tone.startMs) * kSampleRate / 1000;
        const size_t count = static_cast<size_t>(tone.lengthMs) * kSampleRate / 1000;
        const double attack = 0.002 * kSampleRate;  // 2 ms: no click at the start
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(count);
            const double hz = tone.fromHz + (tone.toHz - tone.fromHz) * t;
            phase += 2.0 * std::numbers::pi * hz / kSampleRate;
            double sample = std::sin(phase);
            if (tone.wave == Wave::Soft) {
                sample = 0.85 * sample + 0.15 * std::sin(3.0 * phase);
            }
            const double rise = std::min(1.0, static_cast<double>(i) / attack);
            const double fall = std::pow(1.0 - t, 1.5);  // reaches 0 at the end: no click
            mix[first + i] += tone.level * rise * fall * sample;
        }
    }
    return mix;
}

void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

bool WriteWav(const std::string& path, const std::vector<double>& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kSampleRate, 4);
    PutLe(out, kSampleRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (double sample : samples) {
        const double clamped = std::clamp(sample, -1.0, 1.0);
        const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
        PutLe(out, static_cast<std::uint16_t>(value), 2);
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY LIST_FILE\n", argv[0]);
        return 2;
    }
    const QString directory = QFile::decodeName(argv[1]);
    std::string names;
    int number = 0;
    for (const Recipe& recipe : Recipes()) {
        if (static_cast<int>(recipe.cue) != ++number) {
            std::fprintf(stderr, "the recipes are not in the order of the engine's cues\n");
            return 1;
        }
        const std::string path =
            QFile::encodeName(sound::CueFilePath(directory, number)).toStdString();
        if (!WriteWav(path, Render(recipe))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        names += path.substr(path.find_last_of('/') + 1) + '\n';
    }
    // Written last, so that a list on disk always names files that are there.
    std::ofstream list(argv[2], std::ios::binary | std::ios::trunc);
    list << names;
    list.close();
    if (!list) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
