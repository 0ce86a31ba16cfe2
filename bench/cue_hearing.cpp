// SPDX-License-Identifier: MIT
// Hears the game's cues as a player would: plays them through the game's own cue player and cue
// files at known moments, records the null sink's monitor of the sound server at PULSE_SERVER
// (brikka_null.monitor, as scripts/session.sh and scripts/pipewire.sh make it) with a 20 ms
// recorder, finds each cue in the recording by cross-correlation with its file, and prints per
// cue kind:
//   - after 1 s of silence: how much of its start is lost, the largest step around its onset
//     against the file's own largest step, and its delay from the event (the call to Play);
//   - replacing a long cue mid-waveform: its delay from the event, and the largest step in the
//     recording from the event to its onset against the larger of the two files' own;
// then a burst of 6 moves and a turn within 50 ms (is the turn heard, how late, and is a move
// heard once the turn has begun), level-1 fall steps every 170 ms, and the goodbye cue played to
// its end (when the call returns against the cue's length, and how much of its end is lost).
// Figures are medians and largest values over the runs. When a sample is heard is the server's
// own account of when the sink plays it (the recorder's stream time), taken at every block.
//
// usage: cue_hearing <cue directory> [runs]
//   CUE_HEARING_EVENTS=1 also lists every event as it was heard, on stderr.
#include <QString>

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/sound/cueplayer.h"
#include "shell/sound/pulseoutput.h"
#include "tests/e2e/cuefind.h"
#include "tests/e2e/monitor.h"

namespace {

using namespace hearing;

struct Event {
    Cue cue;
    Clock::time_point at;
    std::string scenario;  // "cold", "replaced", "replacing", "lead-in", "burst", "burst-turn",
                           // "fall", "goodbye"
    Clock::time_point returned{};  // PlayToEnd only
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: cue_hearing <cue directory> [runs]\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::array<cuefind::Template, 12> templates;
    for (int n = sound::kFirstCue; n <= sound::kLastCue; ++n) {
        auto t = cuefind::LoadTemplate(dir, n);
        if (!t) {
            std::fprintf(stderr, "no cue file %d in %s\n", n, argv[1]);
            return 1;
        }
        templates[n] = std::move(*t);
    }
    auto file = [&templates](Cue cue) -> const cuefind::Template& {
        return templates[static_cast<int>(cue)];
    };

    Recorder recorder;
    if (!recorder.Start()) {
        std::fputs("cannot record brikka_null.monitor at PULSE_SERVER\n", stderr);
        return 1;
    }
    sound::PulseOutput* output = nullptr;
    sound::CuePlayer player(dir, [&output](int rate) {
        auto made = std::make_unique<sound::PulseOutput>(rate);
        output = made.get();
        return made;
    });
    const auto giveUp = Clock::now() + 10s;
    while (output != nullptr && !output->Ready() && Clock::now() < giveUp) {
        Sleep(10ms);
    }
    if (output == nullptr || !output->Ready()) {
        std::fputs("the cue player reached no sound server\n", stderr);
        return 1;
    }
    Sleep(1500ms);

    std::vector<Event> events;
    auto play = [&](Cue cue, const char* scenario) {
        const auto at = Clock::now();
        player.Play(cue);
        events.push_back({cue, at, scenario});
    };
    auto lengthOf = [&file](Cue cue) {
        return std::chrono::milliseconds(static_cast<int>(std::min(2100.0, file(cue).lengthMs)));
    };
    const Cue kinds[] = {Cue::FallStep,      Cue::FastFallStep, Cue::Turn,        Cue::Landing,
                         Cue::GameOver,      Cue::Move,         Cue::RowsCleared, Cue::Welcome,
                         Cue::LevelComplete, Cue::Finished};
    const Cue longOnes[] = {Cue::GameOver, Cue::RowsCleared, Cue::Welcome};
    constexpr auto kSilence = 1100ms;
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
        for (Cue cue : kinds) {
            Sleep(kSilence);
            play(cue, "cold");
            Sleep(lengthOf(cue));
        }
        // Each kind in place of a long cue, mid-waveform, at another moment each run.
        int k = 0;
        for (Cue cue : kinds) {
            Sleep(kSilence);
            play(longOnes[(run + k++) % 3], "replaced");
            Sleep(std::chrono::milliseconds(120 + 23 * ((run * 7 + k) % 8)));
            play(cue, "replacing");
            Sleep(lengthOf(cue));
        }
        // 6 moves and a turn within 50 ms, while the stream runs and after silence.
        for (bool cold : {false, true}) {
            Sleep(kSilence);
            if (!cold) {
                play(Cue::FallStep, "lead-in");
                Sleep(60ms);
            }
            for (int m = 0; m < 6; ++m) {
                play(Cue::Move, "burst");
                Sleep(7ms);
            }
            play(Cue::Turn, "burst-turn");
            Sleep(300ms);
        }
        Sleep(kSilence);
        for (int step = 0; step < 8; ++step) {
            play(Cue::FallStep, "fall");
            Sleep(170ms);
        }
        Sleep(kSilence);
        const auto at = Clock::now();
        player.PlayToEnd(Cue::Goodbye);
        events.push_back({Cue::Goodbye, at, "goodbye", Clock::now()});
        Sleep(300ms);
    }
    Sleep(500ms);
    Recorder::Moments moments;
    const cuefind::Recording rec(recorder.Take(&moments));
    const Timeline timeline(moments);
    recorder.Stop();

    // A cue heard within 300 ms of its event (150 ms for the fall steps, which follow each other
    // 170 ms apart), and its delay from it.
    auto locate = [&](const Event& e, double* delayMs) -> std::optional<cuefind::Found> {
        const long event = timeline.IndexAt(e.at);
        const double within = e.scenario == "fall" ? 150 : 300;
        auto f = rec.Locate(file(e.cue), event - std::lround(5 * kSamplesPerMs),
                            event + std::lround(within * kSamplesPerMs));
        if (f) {
            *delayMs = (f->offset - event) / kSamplesPerMs;
        }
        return f;
    };

    struct Row {
        Stats coldLost, coldStep, coldDelay, replacedDelay, replacedStep;
        int coldHeard = 0, coldCount = 0, replacedHeard = 0, replacedCount = 0;
    };
    std::array<Row, 12> rows;
    Stats burstDelay, fallLost, fallDelay, goodbyeReturn, goodbyeLostEnd, goodbyeAfterLast;
    int burstHeard = 0, burstCount = 0, burstOlderAfter = 0, fallHeard = 0, fallCount = 0;
    const bool listEvents = std::getenv("CUE_HEARING_EVENTS") != nullptr;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const cuefind::Template& t = file(e.cue);
        Row& row = rows[static_cast<int>(e.cue)];
        double delay = 0;
        const auto f = locate(e, &delay);
        double stepRatio = NAN;
        if (e.scenario == "cold") {
            ++row.coldCount;
            if (f) {
                ++row.coldHeard;
                row.coldLost.Add(f->lostStartMs);
                row.coldStep.Add(f->onsetStep);
                row.coldDelay.Add(delay);
            }
        } else if (e.scenario == "replacing") {
            ++row.replacedCount;
            if (f) {
                ++row.replacedHeard;
                row.replacedDelay.Add(delay);
                // From the event to just after the new cue's onset: the old cue fading, the new
                // one starting.
                const long from = timeline.IndexAt(e.at);
                const long to = f->offset + std::lround(5 * kSamplesPerMs);
                stepRatio = rec.MaxStep(from, to) / f->gain /
                            std::max(file(events[i - 1].cue).maxStep, t.maxStep);
                row.replacedStep.Add(stepRatio);
            }
        } else if (e.scenario == "burst-turn") {
            ++burstCount;
            if (f) {
                ++burstHeard;
                burstDelay.Add(delay);
                // A move heard once the turn has begun (past its fading in): the move's tone in
                // 10 ms windows to the end of the turn.
                const cuefind::Template& move = file(Cue::Move);
                double moveLevel = 0;
                for (float s : move.samples) {
                    moveLevel = std::max(moveLevel, double{std::fabs(s)});
                }
                bool older = false;
                const long window = std::lround(10 * kSamplesPerMs);
                for (long w = f->offset + std::lround(6 * kSamplesPerMs);
                     w < f->offset + static_cast<long>(t.samples.size()); w += window / 2) {
                    older = older || rec.ToneLevel(w, w + window, 1300) / f->gain > 0.3 * moveLevel;
                }
                burstOlderAfter += older ? 1 : 0;
            }
        } else if (e.scenario == "fall") {
            ++fallCount;
            if (f) {
                ++fallHeard;
                fallLost.Add(f->lostStartMs);
                fallDelay.Add(delay);
            }
        } else if (e.scenario == "goodbye") {
            goodbyeReturn.Add(Ms(e.returned - e.at));
            if (f) {
                goodbyeLostEnd.Add(f->lostEndMs);
                goodbyeAfterLast.Add(Ms(e.returned - e.at) - (delay + t.lengthMs));
            }
        }
        if (listEvents) {
            std::fprintf(stderr, "%-10s %-10s heard %d delay %6.1f lost %4.1f/%4.1f onset %.2f",
                         e.scenario.c_str(), Name(e.cue), f.has_value(), f ? delay : NAN,
                         f ? f->lostStartMs : NAN, f ? f->lostEndMs : NAN, f ? f->onsetStep : NAN);
            std::fprintf(stderr, std::isnan(stepRatio) ? "\n" : " replacement step %.2f\n",
                         stepRatio);
        }
    }

    const char* server = std::getenv("PULSE_SERVER");
    std::printf("server: %s, %d runs\n", server != nullptr ? server : "(the session's)", runs);
    std::printf("%-10s %6s | %-39s | %-28s\n", "", "", "after 1 s of silence",
                "replacing a long cue");
    std::printf("%-10s %6s | %6s %9s %10s %10s | %6s %10s %10s\n", "cue", "ms", "heard", "lost ms",
                "onset step", "delay ms", "heard", "delay ms", "step");
    std::printf("%-10s %6s | %6s %9s %10s %10s | %6s %10s %10s\n", "", "", "", "med/max", "largest",
                "med/max", "", "med/max", "largest");
    for (Cue cue : kinds) {
        const Row& r = rows[static_cast<int>(cue)];
        std::printf(
            "%-10s %6.0f | %2d/%-3d %4.0f/%-4.0f %10.2f %4.0f/%-5.0f | %2d/%-3d %4.0f/%-5.0f "
            "%10.2f\n",
            Name(cue), file(cue).lengthMs, r.coldHeard, r.coldCount, r.coldLost.Median(),
            r.coldLost.Max(), r.coldStep.Max(), r.coldDelay.Median(), r.coldDelay.Max(),
            r.replacedHeard, r.replacedCount, r.replacedDelay.Median(), r.replacedDelay.Max(),
            r.replacedStep.Max());
    }
    std::printf(
        "(onset step: against the file's own largest step; replacement step: against the "
        "larger of the two files' own)\n");
    std::printf(
        "burst of 6 moves and a turn within 50 ms: turn heard %d/%d, %.0f/%.0f ms after "
        "its event (med/max); a move heard after the turn began: %d\n",
        burstHeard, burstCount, burstDelay.Median(), burstDelay.Max(), burstOlderAfter);
    std::printf(
        "level 1, a fall step every 170 ms: heard %d/%d, start lost %.0f/%.0f ms, delay "
        "%.0f/%.0f ms (med/max)\n",
        fallHeard, fallCount, fallLost.Median(), fallLost.Max(), fallDelay.Median(),
        fallDelay.Max());
    std::printf(
        "goodbye (%.0f ms) played to its end: the call returns after %.0f/%.0f ms, "
        "%.0f/%.0f ms after its last sample was heard; end lost %.0f/%.0f ms (med/max)\n",
        file(Cue::Goodbye).lengthMs, goodbyeReturn.Median(), goodbyeReturn.Max(),
        goodbyeAfterLast.Median(), goodbyeAfterLast.Max(), goodbyeLostEnd.Median(),
        goodbyeLostEnd.Max());
    return 0;
}
