// The left and right filters of one kind in the two lanes of a vector, so both channels run
// in one instruction stream and the states stay in registers. Each lane computes exactly what
// the scalar filter computes (same operations, same order, no fused multiply-add). Both
// channels share one set of coefficients; only the memories are stored back.
#pragma once

#include "effect/dsp/split_filters.h"

using Double2 = double __attribute__((vector_size(16)));

inline Double2 pairOf(double left, double right) { return Double2{left, right}; }
inline Double2 pairOf(double both) { return Double2{both, both}; }

struct PairedDirectFilter {
    Double2 b0, b1, b2, a1, a2, x1, x2, y1, y2;

    PairedDirectFilter(const DirectFormCoefficients& c, const DirectFormState& l, const DirectFormState& r)
        : b0(pairOf(c.b0)), b1(pairOf(c.b1)), b2(pairOf(c.b2)), a1(pairOf(c.a1)), a2(pairOf(c.a2)),
          x1{l.x1, r.x1}, x2{l.x2, r.x2}, y1{l.y1, r.y1}, y2{l.y2, r.y2} {}

    Double2 process(Double2 x, double denormalOffset) {
        const Double2 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + denormalOffset;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void storeTo(DirectFormState& l, DirectFormState& r) const {
        l.x1 = x1[0], l.x2 = x2[0], l.y1 = y1[0], l.y2 = y2[0];
        r.x1 = x1[1], r.x2 = x2[1], r.y1 = y1[1], r.y2 = y2[1];
    }
};
