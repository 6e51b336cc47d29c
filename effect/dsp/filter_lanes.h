// The kernels' channel filters in vector lanes: the 15 Hz high-pass of both channels in two
// lanes, their four split filters in the four lanes of one vector. Each lane computes exactly
// what the scalar filter computes (same operations, same order, no fused multiply-add). Only
// the kernels include this: its four-lane vectors pass between inline functions by value.
#pragma once

#include "effect/dsp/paired_filters.h"

using Double4 = double __attribute__((vector_size(32)));

// The low and high split filters of both channels in the four lanes of one vector: left and
// right low split, then left and right high split. Both filters see the same input, so one
// instruction stream runs all four.
struct SplitFilterLanes {
    Double4 b0, b1, a1, a2, w1, w2;

    static Double4 lanes(double low, double high) { return Double4{low, low, high, high}; }

    SplitFilterLanes(const ChannelCoefficients& c, const ChannelFilterState& l, const ChannelFilterState& r)
        : b0(lanes(c.lowSplit.b0, c.highSplit.b0)), b1(lanes(c.lowSplit.b1, c.highSplit.b1)),
          a1(lanes(c.lowSplit.a1, c.highSplit.a1)), a2(lanes(c.lowSplit.a2, c.highSplit.a2)),
          w1{l.lowSplit.w1, r.lowSplit.w1, l.highSplit.w1, r.highSplit.w1},
          w2{l.lowSplit.w2, r.lowSplit.w2, l.highSplit.w2, r.highSplit.w2} {}

    // Both channels' input in; the low splits' outputs in the low half, the high splits' in the high.
    Double4 process(Double2 x, double denormalOffset) {
        const Double4 input{x[0], x[1], x[0], x[1]};
        const Double4 w = input - a1 * w1 - a2 * w2 + denormalOffset;
        const Double4 y = b0 * (w + w2) + b1 * w1;
        w2 = w1;
        w1 = w;
        return y;
    }
    void storeTo(ChannelFilterState& l, ChannelFilterState& r) const {
        l.lowSplit.w1 = w1[0], l.lowSplit.w2 = w2[0];
        r.lowSplit.w1 = w1[1], r.lowSplit.w2 = w2[1];
        l.highSplit.w1 = w1[2], l.highSplit.w2 = w2[2];
        r.highSplit.w1 = w1[3], r.highSplit.w2 = w2[3];
    }
};

// The halves of a four-lane vector.
inline Double2 lowHalf(Double4 x) { return __builtin_shufflevector(x, x, 0, 1); }
inline Double2 highHalf(Double4 x) { return __builtin_shufflevector(x, x, 2, 3); }

// The three filters of both channels.
struct PairedChannelFilters {
    PairedDirectFilter highPass15;
    SplitFilterLanes splits;

    PairedChannelFilters(const ChannelCoefficients& c, const ChannelFilterState& l, const ChannelFilterState& r)
        : highPass15(c.highPass15, l.highPass15, r.highPass15), splits(c, l, r) {}

    void storeTo(ChannelFilterState& l, ChannelFilterState& r) const {
        highPass15.storeTo(l.highPass15, r.highPass15);
        splits.storeTo(l, r);
    }
};
