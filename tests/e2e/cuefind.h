// SPDX-License-Identifier: MIT
// Finds the game's cues in a recording of what a player hears (mono, kRate, -1..1): each cue's
// file is matched against the recording by cross-correlation, and where it matches, how much of
// its start and end was heard and how large the largest step around its onset is. Shared by the
// end-to-end tests (heardcues) and the benchmark that hears the game (bench/cue_hearing).
#pragma once

#include <QString>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "shell/sound/cuefile.h"

namespace cuefind {

constexpr int kRate = 22050;  // the cue files' own rate
constexpr double kSamplesPerMs = kRate / 1000.0;

// A cue's file as the player keeps it.
struct Template {
    int cue = 0;
    std::vector<float> samples;
    double maxStep = 0;  // the largest step between neighbouring samples of the file
    double lengthMs = 0;
};

inline std::optional<Template> LoadTemplate(const QString& directory, int cue) {
    const auto decoded = sound::LoadCue(sound::CueFilePath(directory, cue));
    if (!decoded) {
        return std::nullopt;
    }
    Template t;
    t.cue = cue;
    for (std::int16_t s : sound::Resample(decoded->samples, decoded->sampleRate, kRate)) {
        t.samples.push_back(s / 32768.0f);
    }
    for (size_t i = 1; i < t.samples.size(); ++i) {
        t.maxStep = std::max(t.maxStep, double{std::fabs(t.samples[i] - t.samples[i - 1])});
    }
    t.lengthMs = t.samples.size() / kSamplesPerMs;
    return t;
}

// Where a cue was found.
struct Found {
    int cue = 0;
    long offset = 0;  // recording index of the cue's first sample
    double score = 0;
    double gain = 0;  // how loud it was heard against its file
    double lostStartMs = 0;
    double lostEndMs = 0;
    double onsetStep = 0;  // largest step around where it is first heard, against the file's own
};

class Recording {
  public:
    explicit Recording(std::vector<float> samples) : rec_(std::move(samples)) {}

    long size() const { return static_cast<long>(rec_.size()); }
    const std::vector<float>& samples() const { return rec_; }

    // The best match of the cue whose first sample lies in [from, to].
    // alignMs: how much of the cue's start to align on at most, for a cue that may be cut short.
    std::optional<Found> Locate(const Template& t, long from, long to, double alignMs = 150) const {
        const long len = AlignLength(t, alignMs);
        double tt = 0;
        for (long k = 0; k < len; ++k) {
            tt += t.samples[k] * t.samples[k];
        }
        double bestScore = 0;
        long best = -1;
        for (long o = std::max(0L, from); o <= to && o + len <= size(); ++o) {
            double rt = 0, rr = 0;
            for (long k = 0; k < len; ++k) {
                const double r = rec_[o + k];
                rt += r * t.samples[k];
                rr += r * r;
            }
            if (rr > 0 && rt > 0 && rt / std::sqrt(rr * tt) > bestScore) {
                bestScore = rt / std::sqrt(rr * tt);
                best = o;
            }
        }
        return best < 0 ? std::nullopt : Describe(t, best, bestScore, alignMs);
    }

    // Every place the cue is heard, first to last.
    std::vector<Found> FindAll(const Template& t) const {
        const long len = AlignLength(t);
        if (size() < len || len == 0) {
            return {};
        }
        const std::vector<double> corr = Correlate(t, len);
        double tt = 0;
        for (long k = 0; k < len; ++k) {
            tt += t.samples[k] * t.samples[k];
        }
        std::vector<double> energy(static_cast<size_t>(size()) + 1, 0.0);
        for (long i = 0; i < size(); ++i) {
            energy[i + 1] = energy[i] + double{rec_[i]} * rec_[i];
        }
        std::vector<double> score(static_cast<size_t>(size() - len + 1), 0.0);
        for (long o = 0; o + len <= size(); ++o) {
            const double rr = energy[o + len] - energy[o];
            score[o] = rr > 1e-9 && corr[o] > 0 ? corr[o] / std::sqrt(rr * tt) : 0;
        }
        // Peaks, best first: none within half the aligned length of a better one.
        std::vector<long> candidates;
        for (long o = 0; o < static_cast<long>(score.size()); ++o) {
            if (score[o] >= kMinScore) {
                candidates.push_back(o);
            }
        }
        std::sort(candidates.begin(), candidates.end(),
                  [&score](long x, long y) { return score[x] > score[y]; });
        std::set<long> taken;
        std::vector<Found> found;
        const long half = std::max(1L, len / 2);
        for (long o : candidates) {
            const auto near = taken.lower_bound(o - half);
            if (near != taken.end() && *near <= o + half) {
                continue;
            }
            taken.insert(o);
            if (auto f = Describe(t, o, score[o])) {
                found.push_back(*f);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Found& x, const Found& y) { return x.offset < y.offset; });
        return found;
    }

    // The largest step between neighbouring recorded samples in [from, to).
    double MaxStep(long from, long to) const {
        double step = 0;
        for (long i = std::max(1L, from); i < to && i < size(); ++i) {
            step = std::max(step, double{std::fabs(rec_[i] - rec_[i - 1])});
        }
        return step;
    }

    // The amplitude of a tone in the recording in [from, to).
    double ToneLevel(long from, long to, double hz) const {
        double re = 0, im = 0;
        long n = 0;
        for (long i = std::max(0L, from); i < to && i < size(); ++i, ++n) {
            const double phase = 2 * std::numbers::pi * hz * i / kRate;
            re += rec_[i] * std::cos(phase);
            im += rec_[i] * std::sin(phase);
        }
        return n == 0 ? 0 : 2 * std::sqrt(re * re + im * im) / n;
    }

  private:
    static constexpr double kMinScore = 0.5;
    static constexpr double kMinGain = 0.25;
    static constexpr long kBlock = 22;  // about 1 ms

    // Aligned on at most the first 150 ms: enough to tell the game's cues apart.
    static long AlignLength(const Template& t, double ms = 150) {
        return std::min<long>(static_cast<long>(t.samples.size()),
                              std::lround(std::min(ms, 150.0) * kSamplesPerMs));
    }

    std::optional<Found> Describe(const Template& t, long at, double score,
                                  double alignMs = 150) const {
        if (score < kMinScore) {
            return std::nullopt;
        }
        const long len = AlignLength(t, alignMs);
        double rt = 0, tt = 0;
        for (long k = 0; k < len && at + k < size(); ++k) {
            rt += rec_[at + k] * t.samples[k];
            tt += t.samples[k] * t.samples[k];
        }
        Found f;
        f.cue = t.cue;
        f.offset = at;
        f.score = score;
        f.gain = rt / tt;
        if (f.gain < kMinGain) {
            return std::nullopt;
        }
        f.lostStartMs = LostStart(t, at, f.gain);
        f.lostEndMs = LostEnd(t, at, f.gain);
        const long onset = at + std::lround(f.lostStartMs * kSamplesPerMs);
        f.onsetStep = MaxStep(onset - std::lround(3 * kSamplesPerMs),
                              onset + std::lround(5 * kSamplesPerMs)) /
                      f.gain / t.maxStep;
        return f;
    }

    double BlockLevel(const Template& t, long k) const {
        double c = 0;
        for (long i = 0; i < kBlock; ++i) {
            c += t.samples[k + i] * t.samples[k + i];
        }
        return std::sqrt(c / kBlock);
    }

    // A block of the cue counts as heard when the recording there is at least half as loud as
    // the cue is meant to be (a waveform comparison would fail on the servers' resampling).
    bool BlockHeard(const Template& t, long at, long k, double gain) const {
        double r = 0;
        for (long i = 0; i < kBlock; ++i) {
            const long ri = at + k + i;
            if (ri < 0 || ri >= size()) {
                return false;
            }
            r += rec_[ri] * rec_[ri];
        }
        return std::sqrt(r / kBlock) >= 0.5 * gain * BlockLevel(t, k);
    }

    double LostStart(const Template& t, long at, double gain) const {
        const long blocks = static_cast<long>(t.samples.size()) / kBlock;
        long lost = 0;
        while (lost < blocks && !BlockHeard(t, at, lost * kBlock, gain)) {
            ++lost;
        }
        return lost * kBlock / kSamplesPerMs;
    }

    // Blocks at the end where the cue is meant to be heard (above 2% of its loudest block).
    double LostEnd(const Template& t, long at, double gain) const {
        const long blocks = static_cast<long>(t.samples.size()) / kBlock;
        double peak = 0;
        for (long b = 0; b < blocks; ++b) {
            peak = std::max(peak, BlockLevel(t, b * kBlock));
        }
        long lost = 0;
        for (long b = blocks - 1; b >= 0; --b) {
            if (BlockLevel(t, b * kBlock) < 0.02 * peak) {
                continue;
            }
            if (BlockHeard(t, at, b * kBlock, gain)) {
                break;
            }
            ++lost;
        }
        return lost * kBlock / kSamplesPerMs;
    }

    // corr[o] = sum over k < len of rec[o + k] * t[k], for every o, by FFT.
    std::vector<double> Correlate(const Template& t, long len) const {
        size_t n = 1;
        while (n < static_cast<size_t>(size() + len)) {
            n <<= 1;
        }
        std::vector<std::complex<double>> a(n), b(n);
        for (long i = 0; i < size(); ++i) {
            a[i] = rec_[i];
        }
        for (long k = 0; k < len; ++k) {
            b[k] = t.samples[k];
        }
        Fft(a, false);
        Fft(b, false);
        for (size_t i = 0; i < n; ++i) {
            a[i] *= std::conj(b[i]);
        }
        Fft(a, true);
        std::vector<double> corr(static_cast<size_t>(size()));
        for (long o = 0; o < size(); ++o) {
            corr[o] = a[o].real() / static_cast<double>(n);
        }
        return corr;
    }

    static void Fft(std::vector<std::complex<double>>& v, bool inverse) {
        const size_t n = v.size();
        for (size_t i = 1, j = 0; i < n; ++i) {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) {
                j ^= bit;
            }
            j ^= bit;
            if (i < j) {
                std::swap(v[i], v[j]);
            }
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            const double angle =
                2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
            const std::complex<double> step(std::cos(angle), std::sin(angle));
            for (size_t i = 0; i < n; i += len) {
                std::complex<double> w(1);
                for (size_t j = 0; j < len / 2; ++j) {
                    const auto u = v[i + j];
                    const auto x = v[i + j + len / 2] * w;
                    v[i + j] = u + x;
                    v[i + j + len / 2] = u - x;
                    w *= step;
                }
            }
        }
    }

    std::vector<float> rec_;
};

}  // namespace cuefind
