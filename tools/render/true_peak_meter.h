// True peak (the highest level of the waveform a converter reconstructs between the samples),
// measured honestly: the signal is interpolated with a long windowed-sinc filter, 64 taps per
// phase, at 4x everywhere and at 32x around every point that could lead to a new maximum. At
// 32x a crest falls at most 1/64 sample from a point measured, so even a tone at 0.45 fs reads
// within 0.01 dB of its peak; short interpolators read such tones half a decibel low or worse.
//
// Fed block by block; it keeps one filter's length of history per channel. Not real-time code:
// the renderer's file path only.
#pragma once

#include <cstddef>
#include <vector>

class TruePeakMeter {
public:
    explicit TruePeakMeter(int channels);

    // Samples that are not finite numbers count as silence.
    void add(const double* interleaved, std::size_t frames);

    // Linear, the largest over the channels and over what was fed so far, including the ring-out
    // after the last sample (the file is taken to end in silence).
    double truePeak() const;

    static constexpr int kTapsPerPhase = 256;
    static constexpr int kFinePhases = 32;
    static constexpr int kCoarseStep = 8;  // every 8th fine phase: 4x

private:
    struct Channel {
        std::vector<double> history;  // twice the filter length, so every window is contiguous
        std::size_t position = 0;
        double peak = 0;
    };
    // Pushes one sample and measures the interval it completes.
    void push(Channel& channel, double sample) const;
    // The interpolated value `phase`/kFinePhases of a sample after the window that ends `back`
    // samples before the newest one.
    double interpolate(const Channel& channel, int phase, int back) const;

    std::vector<Channel> channels;
    std::vector<double>
        phases;  // kFinePhases rows of kTapsPerPhase, each in the order of the history
};
