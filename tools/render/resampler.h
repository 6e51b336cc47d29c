// Sample-rate conversion for --rate, by libsoxr at its very high quality (a linear-phase filter
// whose pass band reaches 0.91 of the lower rate's Nyquist frequency, alias rejection past
// 170 dB). Streaming: fed block by block, it holds one filter's length of audio.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Resampler {
public:
    // Throws std::runtime_error with libsoxr's reason when it cannot convert between the rates.
    Resampler(int channels, double inputRate, double outputRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts `frames` interleaved frames; what comes out so far replaces `converted`.
    void process(const double* interleaved, std::size_t frames, std::vector<double>* converted);
    // The rest, once the input has ended.
    void flush(std::vector<double>* converted);

private:
    struct State;
    std::unique_ptr<State> state;
    int channels;
    double ratio;
};
