// Needle-meter ballistics and over counting, run per sample inside the kernels while someone
// looks (the VST editor open; always in the LV2 build). All state lives in the signal path;
// this is the per-sample arithmetic.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include <emmintrin.h>

#include "effect/dsp/biquad.h"
#include "effect/dsp/paired_filters.h"
#include "effect/dsp/processing_values.h"

enum MeterSource { MeterPre = 0, MeterGainReduction = 1, MeterPost = 2 };

// Constants of one sub-block.
struct MeterSetup {
    int source = MeterGainReduction;
    bool ppm = false;
    double ppmAttack = 1;
    double ppmRelease = 1;
    double ppmGain = 1;
    double vuReference = 1;
    double ceilingGain = 1;
    double smallSignalGain = 1;
    double overCount = 6;
    BiquadCoefficients vu;  // VU ballistics

    static MeterSetup from(const ProcessingValues& values, const BiquadCoefficients& vu,
                           double processingRate) {
        MeterSetup setup;
        setup.vu = vu;
        setup.source = values.meterSource < 0 ? 0 : values.meterSource > 2 ? 2 : values.meterSource;
        setup.ppm = values.meterType >= 0.5f;
        const double integrationMs = values.ppmIntegrationMs;
        setup.ppmAttack = integrationMs > 0.05
                              ? 1 - std::pow(0.01, 1 / (integrationMs * 0.001 * processingRate))
                              : 1;
        setup.ppmRelease = 1 - std::pow(0.01, 1 / (values.ppmReturnMs * 0.001 * processingRate));
        // Slow integration against the return raises the reading.
        setup.ppmGain =
            std::pow(10.0, 0.19 * std::pow(static_cast<double>(values.ppmTimeRatio), 0.6));
        setup.vuReference = values.vuReference;
        setup.ceilingGain = values.ceilingGain;
        setup.smallSignalGain = values.smallSignalGain;
        setup.overCount = values.overCount;
        return setup;
    }
};

// One channel's meter state between sub-blocks. MeterLanes does the arithmetic.
struct MeterChannel {
    float value = 0;
    double overCounter = 0;
    BiquadState vuFilter;
};

// Both channels' meters in the two lanes of a vector, in registers for a sub-block and stored
// back after it, so the kernels' sample loops carry them at the cost of a few vector operations.
// Each lane computes what one channel's meter computes alone (same operations in the same
// order, no fused multiply-add); a channel's branches are selects between lanes, and the
// setup's choices are constant through the sub-block.
class MeterLanes {
public:
    MeterLanes(const MeterSetup& setup, const std::array<MeterChannel, 2>& channels)
        : setup(setup),
          value{channels[0].value, channels[1].value},
          overCounter{channels[0].overCounter, channels[1].overCounter},
          vu{{channels[0].vuFilter.offset, channels[1].vuFilter.offset},
             {channels[0].vuFilter.x1, channels[1].vuFilter.x1},
             {channels[0].vuFilter.x2, channels[1].vuFilter.x2},
             {channels[0].vuFilter.y1, channels[1].vuFilter.y1},
             {channels[0].vuFilter.y2, channels[1].vuFilter.y2}} {}

    // `gain` is the gain the kernel applied to each channel; `gainKnown` is false while the
    // signal only passes through (Process off), which reads as no reduction: the VU filter is
    // fed a steady 1.0, and the PPM needle is led to 1.0 with its own ballistics, so it settles
    // there without a jump.
    [[gnu::always_inline]] void update(Double2 input, Double2 output, Double2 gain,
                                       bool gainKnown) {
        // Full scale less the denormal offset's 1e-16, so a sample of exactly 1.0 always counts.
        constexpr double kFullScale = 1 - 1e-12;
        const Double2 level = magnitude(setup.source == MeterPre ? input : output);
        const Double2 zero = pairOf(0);
        const Double2 counted = overCounter + 1;
        const Double2 restarted = overCounter < setup.overCount ? zero : overCounter;
        overCounter = level >= kFullScale ? counted : restarted;

        if (setup.source == MeterGainReduction) {
            const Double2 reduction =
                gainKnown ? magnitude(gain) * setup.ceilingGain / setup.smallSignalGain
                          : pairOf(1.0);
            if (setup.ppm) {
                const Double2 coefficient =
                    value > reduction ? pairOf(setup.ppmAttack) : pairOf(setup.ppmRelease);
                value = roundedToFloat(value + (reduction - value) * coefficient);
            } else if (gainKnown) {
                // A reduction deeper than 40 dB pins the needle and holds the filter; rare, so
                // the lanes only pay for holding when one of them does.
                const auto pinned = magnitude(gain) * setup.ceilingGain < 0.01;
                if (_mm_movemask_pd(reinterpret_cast<__m128d>(pinned)) == 0) {
                    value = vuStep(reduction);
                } else {
                    const VuFilters before = vu;
                    const Double2 followed = vuStep(reduction);
                    vu.holdWhere(pinned, before);
                    value = pinned ? pairOf(1.0) : followed;
                }
            } else {
                value = vuStep(reduction);
            }
            return;
        }
        if (setup.ppm) {
            const Double2 x = setup.ppmGain * level;
            const Double2 coefficient =
                value < x ? pairOf(setup.ppmAttack) : pairOf(setup.ppmRelease);
            value = roundedToFloat(value + (x - value) * coefficient);
        } else {
            value = vuStep(level * 1.4142136 * 1.096 / setup.vuReference);
        }
    }

    void storeTo(std::array<MeterChannel, 2>& channels) const {
        for (int c = 0; c < 2; ++c) {
            MeterChannel& channel = channels[static_cast<std::size_t>(c)];
            channel.value = static_cast<float>(value[c]);
            channel.overCounter = overCounter[c];
            channel.vuFilter.offset = vu.offset[c];
            channel.vuFilter.x1 = vu.x1[c], channel.vuFilter.x2 = vu.x2[c];
            channel.vuFilter.y1 = vu.y1[c], channel.vuFilter.y2 = vu.y2[c];
        }
    }

private:
    using Mask = decltype(Double2{} < Double2{});

    static Double2 magnitude(Double2 x) {
        constexpr long long kAllButSign = 0x7fffffffffffffffLL;
        return reinterpret_cast<Double2>(reinterpret_cast<Mask>(x) &
                                         Mask{kAllButSign, kAllButSign});
    }
    static Double2 roundedToFloat(Double2 x) {
        using Float2 = float __attribute__((vector_size(8)));
        return __builtin_convertvector(__builtin_convertvector(x, Float2), Double2);
    }

    // The VU filters (BiquadState::process) in both lanes.
    struct VuFilters {
        Double2 offset, x1, x2, y1, y2;

        // Lanes where `held` is set get their memories and their offset's sign back.
        void holdWhere(Mask held, const VuFilters& before) {
            offset = held ? before.offset : offset;
            x1 = held ? before.x1 : x1, x2 = held ? before.x2 : x2;
            y1 = held ? before.y1 : y1, y2 = held ? before.y2 : y2;
        }
    };
    [[gnu::always_inline]] Double2 vuStep(Double2 x) {
        const BiquadCoefficients& c = setup.vu;
        vu.offset = -vu.offset;
        const Double2 in = x + vu.offset;
        const Double2 y = c.b0 * in + c.b1 * vu.x1 + c.b2 * vu.x2 - c.a1 * vu.y1 - c.a2 * vu.y2;
        vu.y2 = vu.y1;
        vu.y1 = y + vu.offset;
        vu.x2 = vu.x1;
        vu.x1 = in;
        return y;
    }

    const MeterSetup setup;
    // The needles. PPM feeds each step's float back into the next; the VU needle only shows its
    // filter's latest output, which is rounded to a float when stored.
    Double2 value;
    Double2 overCounter;
    VuFilters vu;
};
