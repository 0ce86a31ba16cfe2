// SPDX-License-Identifier: MIT
// What the stream plays around a cue: silence ahead of it, the cue from its first sample, the cut
// cue fading out without a step, and silence after it.
#include "shell/sound/cuetimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using sound::CueTimeline;
using sound::Frame;

constexpr Frame kFade = 66;  // 3 ms at 22050 Hz

// A loud tone whose neighbouring samples differ by at most its own largest step.
std::vector<std::int16_t> Tone(int frames, double period) {
    std::vector<std::int16_t> tone(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        tone[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * 3.14159265 * i / period)));
    }
    return tone;
}

int LargestStep(const std::vector<std::int16_t>& samples) {
    int largest = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    }
    return largest;
}

std::vector<std::int16_t> Rendered(const CueTimeline& timeline, Frame from, Frame until) {
    std::vector<std::int16_t> out(static_cast<size_t>(until - from));
    timeline.Render(from, out);
    return out;
}

TEST(CueTimeline, ACueAfterSilenceStartsAtItsFirstSampleAndRunsOnInSilence) {
    const auto cue = Tone(500, 40);
    CueTimeline timeline(kFade);
    timeline.Place(cue, 300, 1000);
    EXPECT_EQ(timeline.cueStart(), 300);
    EXPECT_EQ(timeline.cueEnd(), 800);
    EXPECT_EQ(timeline.end(), 1800);
    const auto out = Rendered(timeline, 0, 2000);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 300, [](auto s) { return s == 0; }));
    EXPECT_TRUE(std::equal(cue.begin(), cue.end(), out.begin() + 300));
    EXPECT_TRUE(std::all_of(out.begin() + 800, out.end(), [](auto s) { return s == 0; }));
}

// Cut anywhere in its waveform, by cues of other pitches: the cut cue fades out, the new one starts
// once it has faded, and no step is larger than the larger of the two cues' own.
TEST(CueTimeline, ACutCueFadesOutAndTheNextStartsWithoutAStep) {
    const auto first = Tone(4000, 50);
    const auto second = Tone(2000, 23);
    const int ownStep = std::max(LargestStep(first), LargestStep(second));
    for (Frame cut : {1000, 1013, 1025, 1037, 1049}) {
        CueTimeline timeline(kFade);
        timeline.Place(first, 100, 1000);
        // What was written before the cut stays as it was; from the cut on, the new program.
        std::vector<std::int16_t> out = Rendered(timeline, cut - 100, cut);
        timeline.Place(second, cut, 1000);
        EXPECT_EQ(timeline.cueStart(), cut + kFade) << cut;
        const auto after = Rendered(timeline, cut, cut + 500);
        out.insert(out.end(), after.begin(), after.end());
        EXPECT_LE(LargestStep(out), ownStep) << cut;
        // Nothing of the first cue is left after its fade.
        EXPECT_TRUE(std::equal(second.begin(), second.begin() + 300,
                               out.begin() + 100 + static_cast<long>(kFade)))
            << cut;
    }
}

TEST(CueTimeline, ACueInPlaceOfSilenceStartsWhereItIsPlaced) {
    const auto cue = Tone(200, 40);
    CueTimeline timeline(kFade);
    timeline.Place(cue, 0, 500);
    timeline.Place(cue, 400, 500);  // in the silence after the first
    EXPECT_EQ(timeline.cueStart(), 400);
}

// The stream is written in pieces of whatever size the server asks for.
TEST(CueTimeline, RenderedInPiecesItIsTheSameSampleBySample) {
    const auto first = Tone(3000, 37);
    const auto second = Tone(1500, 19);
    CueTimeline timeline(kFade);
    timeline.Place(first, 50, 700);
    timeline.Place(second, 1234, 700);
    std::vector<std::int16_t> pieces;
    for (Frame at = 0; at < timeline.end();) {
        const Frame size = std::min<Frame>(1 + (at * 7) % 97, timeline.end() - at);
        const auto piece = Rendered(timeline, at, at + size);
        pieces.insert(pieces.end(), piece.begin(), piece.end());
        at += size;
    }
    for (Frame at = 0; at < timeline.end(); ++at) {
        ASSERT_EQ(pieces[static_cast<size_t>(at)], timeline.SampleAt(at)) << at;
    }
}

TEST(CueTimeline, ACueWaitedForEndsSoonerButNeverLater) {
    const auto cue = Tone(100, 40);
    CueTimeline timeline(kFade);
    timeline.Place(cue, 0, 6000);
    timeline.EndSooner(1000);
    EXPECT_EQ(timeline.end(), 1100);
    timeline.EndSooner(5000);
    EXPECT_EQ(timeline.end(), 1100);
}

}  // namespace
