/*
 * Converts the sample rate of interleaved double audio with one libsoxr converter set to very high
 * quality. The constructor creates the converter for fixed rates and channel count. process is
 * then called once per block, and flush once after the last block to take what the filter still
 * holds. Both replace the caller's vector with what came out, so the caller must use or copy it
 * before the next call.
 */
#include "tools/render/resampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>

// The destructor checks for null because a failed soxr_create leaves no converter, yet State is
// still destroyed when the constructor throws.
struct Resampler::State {
    soxr_t converter = nullptr;
    ~State() {
        if (converter != nullptr) soxr_delete(converter);
    }
};

Resampler::Resampler(int channelCount, double inputRate, double outputRate)
    : state(new State), channels(channelCount), ratio(outputRate / inputRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    state->converter =
        soxr_create(inputRate, outputRate, static_cast<unsigned>(channelCount), &error, &io, &quality, nullptr);
    if (error != nullptr || state->converter == nullptr)
        throw std::runtime_error(std::string("cannot convert the sample rate: ") + (error != nullptr ? error : "?"));
}

Resampler::~Resampler() = default;

void Resampler::process(const double* interleaved, std::size_t frames, std::vector<double>* converted) {
    const auto width = static_cast<std::size_t>(channels);
    converted->clear();
    // libsoxr may take less than it is given when the room for its output runs out: it is fed
    // until every frame is taken.
    const auto room = static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * ratio)) + 256;
    std::vector<double> piece(room * width);
    std::size_t taken = 0;
    do {
        std::size_t used = 0, made = 0;
        const soxr_error_t error = soxr_process(state->converter, interleaved + taken * width, frames - taken, &used,
                                                piece.data(), room, &made);
        if (error != nullptr) throw std::runtime_error(std::string("cannot convert the sample rate: ") + error);
        converted->insert(converted->end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(made * width));
        taken += used;
        // Stops when libsoxr neither takes nor makes anything, so the loop cannot spin forever on
        // input it will not accept.
        if (used == 0 && made == 0) break;
    } while (taken < frames);
}

// A null input tells libsoxr the input has ended. The filter's tail is drained 4096 frames at a
// time until a call makes none.
void Resampler::flush(std::vector<double>* converted) {
    const auto width = static_cast<std::size_t>(channels);
    std::vector<double> piece(4096 * width);
    converted->clear();
    for (;;) {
        std::size_t made = 0;
        const soxr_error_t error = soxr_process(state->converter, nullptr, 0, nullptr, piece.data(), 4096, &made);
        if (error != nullptr) throw std::runtime_error(std::string("cannot convert the sample rate: ") + error);
        if (made == 0) break;
        converted->insert(converted->end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(made * width));
    }
}
