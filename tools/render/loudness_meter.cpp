/*
 * Keeps a libebur128 state behind the private State struct, whose destructor frees it whenever the
 * meter goes away. Each block is copied with non-finite samples replaced by zero, then fed to
 * libebur128 for loudness and range and to the interpolating meter for true peak.
 */
#include "tools/render/loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    ~State() {
        if (meter != nullptr) ebur128_destroy(&meter);
    }
};

LoudnessMeter::LoudnessMeter(int channelCount, int sampleRate)
    : state(new State), channels(channelCount), peakMeter(channelCount) {
    // Not the histogram mode: its 0.1 dB bins move a -3.01 LUFS reference to -3.05. Without it the
    // meter keeps two numbers per 100 ms, about 60 kB an hour.
    state->meter =
        ebur128_init(static_cast<unsigned>(channelCount), static_cast<unsigned long>(sampleRate),
                     EBUR128_MODE_I | EBUR128_MODE_LRA);
    // A failed init leaves nothing to measure with, so no meter is built.
    if (state->meter == nullptr)
        throw std::runtime_error("the loudness meter cannot measure this format");
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const double* interleaved, std::size_t frames) {
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    finite.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        finite[i] = std::isfinite(interleaved[i]) ? interleaved[i] : 0.0;
    // The copy is resized first, so an empty block leaves it empty and feeds neither meter.
    if (frames == 0) return;
    ebur128_add_frames_double(state->meter, finite.data(), frames);
    peakMeter.add(finite.data(), frames);
}

double LoudnessMeter::integratedLufs() const {
    double loudness = 0;
    // A failed query or a result that is not finite gives -inf.
    if (ebur128_loudness_global(state->meter, &loudness) != EBUR128_SUCCESS ||
        !std::isfinite(loudness))
        return -std::numeric_limits<double>::infinity();
    return loudness;
}

double LoudnessMeter::loudnessRangeLu() const {
    double range = 0;
    if (ebur128_loudness_range(state->meter, &range) != EBUR128_SUCCESS || !std::isfinite(range))
        return 0;
    return range;
}

double LoudnessMeter::truePeak() const { return peakMeter.truePeak(); }
