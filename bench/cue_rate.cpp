// SPDX-License-Identifier: MIT
// What playing cues costs: plays the game's cues through the real player at a fixed interval for a
// while and prints the CPU time this process spent. The sound server's share is measured beside
// it by bench/sound_costs.sh.
// usage: cue_rate <cue directory> <interval ms> <seconds> <cue number>
#include <QString>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "shell/sound/cueplayer.h"
#include "shell/sound/pulseoutput.h"

namespace {

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: cue_rate <cue directory> <interval ms> <seconds> <cue>\n", stderr);
        return 2;
    }
    const int intervalMs = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    const auto cue = static_cast<engine::Cue>(std::atoi(argv[4]));
    sound::PulseOutput* output = nullptr;
    sound::CuePlayer player(QString::fromLocal8Bit(argv[1]), [&](int rate) {
        auto made = std::make_unique<sound::PulseOutput>(rate);
        output = made.get();
        return made;
    });
    if (output == nullptr) {
        std::fputs("no cue files\n", stderr);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (!output->Ready() && Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!output->Ready()) {
        std::fputs("no sound server\n", stderr);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = CpuMs();
    // Announce the start so that the server's share can be measured over the same span.
    std::printf("start\n");
    std::fflush(stdout);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    auto next = Clock::now();
    while (Clock::now() < end) {
        if (intervalMs > 0) {
            player.Play(cue);
            next += std::chrono::milliseconds(intervalMs);
            std::this_thread::sleep_until(next);
        } else {
            std::this_thread::sleep_until(end);
        }
    }
    std::printf("cpu_ms %.0f\n", CpuMs() - before);
    std::fflush(stdout);
    return 0;
}
