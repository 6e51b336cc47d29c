#include "tools/render/true_peak_meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Zeroth-order modified Bessel function, for the Kaiser window.
double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// About 70 dB of stop band (images a few thousandths of a decibel at most), which leaves a
// narrow transition: processed masters carry energy up to just below fs/2.
constexpr double kKaiserBeta = 7;

// Coarse points lie 1/4 sample apart, so a crest is at most 1/8 sample from the nearest; a
// band-limited signal (nothing above fs/2) is there at most 1/cos(pi/8) above that point.
const double kCoarseMargin = 1 / std::cos(std::numbers::pi / 8);

}  // namespace

TruePeakMeter::TruePeakMeter(int channelCount) : channels(static_cast<std::size_t>(channelCount)) {
    constexpr int length = kTapsPerPhase * kFinePhases;
    const double centre = length / 2.0;  // a whole number of fine steps: phase 0 is the samples
    std::vector<double> prototype(length + 1);
    for (int m = 0; m <= length; ++m) {
        const double t = (m - centre) / kFinePhases;  // in input samples
        const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        const double r = (m - centre) / centre;
        prototype[static_cast<std::size_t>(m)] =
            sinc * besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - r * r))) /
            besselI0(kKaiserBeta);
    }
    // Phase p at output time n + p/L - delay takes the input samples x[n - k] with the taps
    // h[p + L k]; stored oldest first so the window over the history runs forwards.
    phases.assign(static_cast<std::size_t>(kFinePhases * kTapsPerPhase), 0.0);
    for (int p = 0; p < kFinePhases; ++p) {
        double sum = 0;
        for (int k = 0; k < kTapsPerPhase; ++k) {
            const int m = p + kFinePhases * k;
            const double tap = m <= length ? prototype[static_cast<std::size_t>(m)] : 0.0;
            phases[static_cast<std::size_t>(p * kTapsPerPhase + (kTapsPerPhase - 1 - k))] = tap;
            sum += tap;
        }
        // Each phase passes a constant unchanged.
        for (int k = 0; k < kTapsPerPhase; ++k)
            phases[static_cast<std::size_t>(p * kTapsPerPhase + k)] /= sum;
    }
    for (Channel& channel : channels) channel.history.assign(2 * kTapsPerPhase, 0.0);
}

double TruePeakMeter::interpolate(const Channel& channel, int phase, int back) const {
    // The window of kTapsPerPhase samples ending `back` before the newest, oldest first.
    const std::size_t end = channel.position + kTapsPerPhase - static_cast<std::size_t>(back);
    const double* window = channel.history.data() + end - kTapsPerPhase;
    const double* taps = phases.data() + static_cast<std::size_t>(phase * kTapsPerPhase);
    // Four running sums: independent chains the processor (and the vectoriser) can overlap.
    double sums[4] = {};
    for (int k = 0; k < kTapsPerPhase; k += 4)
        for (int lane = 0; lane < 4; ++lane) sums[lane] += window[k + lane] * taps[k + lane];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

void TruePeakMeter::push(Channel& channel, double sample) const {
    // history[i] and history[i + taps] hold the same sample, so the newest window is always
    // history[position + 1 .. position + taps].
    channel.position = (channel.position + 1) % kTapsPerPhase;
    channel.history[channel.position] = sample;
    channel.history[channel.position + kTapsPerPhase] = sample;

    // Phase p is the point p/L of a sample after the window's centre: the phases of one window
    // cover one sample interval. Coarse points (4x) first. A crest lies within 1/8 sample of
    // the nearest coarse point, so it can beat the peak found so far only near a coarse point
    // within the margin of that peak: the fine points (32x) are read only there, up to halfway
    // to the next coarse point on either side (into the interval before, for the first one).
    constexpr int kHalfway = kCoarseStep / 2;
    for (int coarse = 0; coarse < kFinePhases; coarse += kCoarseStep) {
        const double value = std::fabs(interpolate(channel, coarse, 0));
        channel.peak = std::max(channel.peak, value);
        if (value * kCoarseMargin <= channel.peak) continue;
        for (int offset = -kHalfway; offset <= kHalfway; ++offset) {
            const int fine = coarse + offset;
            if (offset == 0) continue;
            const double between = fine < 0 ? interpolate(channel, fine + kFinePhases, 1)
                                            : interpolate(channel, fine, 0);
            channel.peak = std::max(channel.peak, std::fabs(between));
        }
    }
}

void TruePeakMeter::add(const double* interleaved, std::size_t frames) {
    const std::size_t width = channels.size();
    for (std::size_t n = 0; n < frames; ++n)
        for (std::size_t c = 0; c < width; ++c) {
            const double sample = interleaved[n * width + c];
            push(channels[c], std::isfinite(sample) ? sample : 0.0);
        }
}

double TruePeakMeter::truePeak() const {
    double highest = 0;
    for (Channel channel : channels) {  // a copy: the ring-out does not change the meter
        for (int k = 0; k < kTapsPerPhase; ++k) push(channel, 0.0);
        highest = std::max(highest, channel.peak);
    }
    return highest;
}
