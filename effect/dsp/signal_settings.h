// Everything the kernels read and never write: the processing values, the detector windows and
// coefficients, and the filter coefficients. Computed by the parameter side from the normalized
// parameters and handed to the audio thread whole (see settings_exchange.h); the audio thread
// never writes a field of it.
#pragma once

#include <array>

#include "effect/dsp/biquad.h"
#include "effect/dsp/processing_values.h"
#include "effect/dsp/split_filters.h"
#include "effect/model/core_configuration.h"

// Windows and coefficients of the detectors and envelopes, computed by updateDynamics.
struct DynamicsValues {
    int peakWindow = 1;   // look-ahead of the peak detector, samples at the processing rate
    int bandWindow = 1;   // look-ahead of the final stage of the three-band kernels
    int wetOffset = 3;    // wet read index ahead of the delay write index
    double attackCoef = 1;
    double bandAttackCoef = 1;
    double releaseCoef = 1;
    std::array<double, BandCount> bandReleaseCoef{1, 1, 1};
    double finalReleaseCoef = 1;
    double autoReleaseScale = 1;
};

// The detectors' smoothing filters: fast and slow partners of each automatic release.
enum Smoothing {
    MainFast, MainSlow, MainRightFast, MainRightSlow, LowFast, LowSlow, MidFast, MidSlow,
    HighFast, HighSlow, LowRightFast, LowRightSlow, MidRightFast, MidRightSlow, HighRightFast,
    HighRightSlow, SmoothingCount
};

// The one rule for the rate the kernels run at: FAT doubles it, but never above 100 kHz.
inline int oversampleFactor(int fat, double sampleRate) { return fat != 0 && sampleRate <= 100000 ? 2 : 1; }

struct SignalSettings {
    ProcessingValues values;
    DynamicsValues dynamics;
    ChannelCoefficients channel;  // both channels
    std::array<BiquadCoefficients, SmoothingCount> smoothing;
    BiquadCoefficients vu;
    double vuCutoffHz = 2;
    double filterRate = 44100;  // processing rate the filters were last designed for

    SignalSettings();

    // The recomputation routines: filters for the host rate and FAT, detector windows and
    // coefficients for Speed, Release, Long, the band releases and FAT. `values.oversample`
    // is the effective FAT: 0 above 100 kHz.
    void updateFilters(double sampleRate);
    void updateDynamics(double sampleRate, const model::CoreConfiguration& core = model::kMainCore);
    // VU Integr: cutoff 700 / ms Hz for both VU filters.
    void setVuIntegration(double milliseconds);
};
