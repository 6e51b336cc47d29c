// Second-order low-pass used to smooth the detectors and to give the VU meters their
// ballistics. Coefficients are designed in double precision whenever rate or cutoff change.
#pragma once

// What design() computes: written by the parameter side, read by the kernels.
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// What process() changes: the filter memories, owned by the audio thread.
struct BiquadState {
    double offset = 1e-13;  // sign flips every sample: keeps the state out of denormals
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process(const BiquadCoefficients& c, double x) {
        offset = -offset;
        const double input = x + offset;
        const double y = c.b0 * input + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        y2 = y1;
        y1 = y + offset;
        x2 = x1;
        x1 = input;
        return y;
    }
    void reset() { x1 = x2 = y1 = y2 = 0; }
};

class CBiquad {
public:
    enum Type { LowPass = 0 };

    CBiquad(double sampleRate, int type, double cutoffHz, double q, double gain = 0);

    void setSampleRate(double rate);
    void setCutoff(double hz);
    void design();
    void reset();

    // One sample; audio thread.
    double process(double x) { return memories.process(coefficientValues, x); }

    double cutoff() const { return cutoffHz; }
    double rate() const { return sampleRate; }
    const BiquadCoefficients& coefficients() const { return coefficientValues; }

private:
    void limitCutoff();

    double sampleRate;
    int type;
    double cutoffHz;
    double q;
    BiquadCoefficients coefficientValues;
    BiquadState memories;
};
