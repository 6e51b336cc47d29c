/*
 * Designs a second-order low-pass from rate, cutoff and q, and redesigns after each change to
 * either. The cutoff is held below Nyquist before every design.
 */
#include "effect/dsp/biquad.h"

#include <cmath>
#include <numbers>

CBiquad::CBiquad(double sampleRate, int type, double cutoffHz, double q, double /*gain*/)
    : sampleRate(sampleRate), type(type), cutoffHz(cutoffHz), q(q) {
    limitCutoff();
    design();
}

void CBiquad::limitCutoff() {
    const double rate = (sampleRate < 20000 || sampleRate > 200000) ? 44100 : sampleRate;
    if (cutoffHz > 0.499 * rate) cutoffHz = 0.499 * rate;
}

void CBiquad::setSampleRate(double rate) {
    sampleRate = rate;
    limitCutoff();
    design();
}

void CBiquad::setCutoff(double hz) {
    cutoffHz = hz;
    limitCutoff();
    design();
}

void CBiquad::design() {
    if (cutoffHz > 0.499 * sampleRate) cutoffHz = 0.499 * sampleRate;
    const double w = 2 * std::numbers::pi * cutoffHz / sampleRate;
    // Widens the bandwidth term as the cutoff approaches Nyquist.
    const double m = std::pow(cutoffHz / (0.50001 * sampleRate), 8);
    // As the cutoff nears Nyquist, m nears 1 and alpha grows; a cutoff at 0.25 × rate gives m ≈
    // (0.5)^8 ≈ 0.0039, which barely changes alpha.
    const double alpha = std::sin(w) / (2 * q * (1 - m));
    const double cosine = std::cos(w);
    const double a0 = 1 + alpha;
    BiquadCoefficients& c = coefficientValues;
    c.a1 = -2 * cosine / a0;
    c.a2 = (1 - alpha) / a0;
    c.b0 = (1 - cosine) / (2 * a0);
    c.b2 = c.b0;
    c.b1 = (1 - cosine) / a0;
}

// This clears only the filter memories; the coefficients and the sign-flipping offset stay as they
// are.
void CBiquad::reset() { memories.reset(); }
