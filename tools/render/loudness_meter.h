// Loudness as mastering engineers judge it: integrated loudness (LUFS) and loudness range (LU),
// measured by libebur128 to EBU R128 / ITU-R BS.1770, and true peak (dBTP, the peak between
// samples as a converter reconstructs it) by our own interpolating meter, which reads
// processed material closer than libebur128's short interpolator. Fed block by block; it keeps
// a few numbers per 100 ms of audio, not the audio.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tools/render/true_peak_meter.h"

class LoudnessMeter {
public:
    // Mono counts as one front channel (a full-scale sine reads -3.01 LUFS), stereo as left and
    // right. Throws std::runtime_error when libebur128 cannot take the format.
    LoudnessMeter(int channels, int sampleRate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Samples that are not finite numbers count as silence, as the effect takes them.
    void add(const double* interleaved, std::size_t frames);

    // -inf when the signal is shorter than one 400 ms block or below the absolute gate.
    double integratedLufs() const;
    // 0 when there is too little to judge (under about three seconds of audio).
    double loudnessRangeLu() const;
    // Linear, the largest over the channels.
    double truePeak() const;

private:
    struct State;  // libebur128's state, whose type its header declares without a name to forward
    std::unique_ptr<State> state;
    int channels;
    std::vector<double> finite;
    TruePeakMeter peakMeter;
};
