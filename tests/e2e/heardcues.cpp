// SPDX-License-Identifier: MIT
// Names the game's cues heard in a recording (raw signed 16-bit mono at 22050 Hz, as the tests'
// recorder writes it), first to last, one line each:
//   <ms from the start> <cue> lost_start=<ms> lost_end=<ms> onset_step=<x the file's own> gain=<x>
// Only the cues given are looked for (all eleven without any); where two are found at the same
// moment, the better match is named.
// usage: heardcues <cue directory> <recording> [cue numbers...]
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "cuefind.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: heardcues <cue directory> <recording> [cue numbers...]\n", stderr);
        return 2;
    }
    std::vector<int> cues;
    for (int i = 3; i < argc; ++i) {
        cues.push_back(std::atoi(argv[i]));
    }
    if (cues.empty()) {
        for (int cue = sound::kFirstCue; cue <= sound::kLastCue; ++cue) {
            cues.push_back(cue);
        }
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(low | (high << 8)) / 32768.0f;
    }
    const cuefind::Recording recording(std::move(samples));

    std::vector<cuefind::Found> all;
    for (int cue : cues) {
        const auto t = cuefind::LoadTemplate(QString::fromLocal8Bit(argv[1]), cue);
        if (!t) {
            std::fprintf(stderr, "heardcues: no cue file %d in %s\n", cue, argv[1]);
            return 1;
        }
        for (const auto& f : recording.FindAll(*t)) {
            all.push_back(f);
        }
    }
    // The same moment matched by two cues: the better match is the one heard.
    std::sort(all.begin(), all.end(),
              [](const cuefind::Found& x, const cuefind::Found& y) { return x.score > y.score; });
    std::vector<cuefind::Found> heard;
    const long near = std::lround(5 * cuefind::kSamplesPerMs);
    for (const auto& f : all) {
        bool taken = false;
        for (const auto& h : heard) {
            taken = taken || (h.cue != f.cue && std::labs(h.offset - f.offset) <= near);
        }
        if (!taken) {
            heard.push_back(f);
        }
    }
    std::sort(heard.begin(), heard.end(),
              [](const cuefind::Found& x, const cuefind::Found& y) { return x.offset < y.offset; });
    for (const auto& f : heard) {
        std::printf("%.1f %d lost_start=%.1f lost_end=%.1f onset_step=%.2f gain=%.2f\n",
                    f.offset / cuefind::kSamplesPerMs, f.cue, f.lostStartMs, f.lostEndMs,
                    f.onsetStep, f.gain);
    }
    return 0;
}
