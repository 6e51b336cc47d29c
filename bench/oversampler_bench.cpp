// The oversampler alone: up- plus down-sampling a stereo block of 64 frames, the shipping
// version on each of its filter paths, against the version shipped before it and against its
// first, plainly written version (baseline/). The input is computed once, outside the timing.
// The counter max_difference is the largest difference from the first version's output
// (rounding only); same_bits is 1 where the output equals the previous version's bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/baseline/previous_oversampler.h"
#include "bench/baseline/reference_oversampler.h"
#include "effect/dsp/oversampler.h"

namespace {

constexpr int kBlock = 64;
constexpr int kBlocks = 64;

struct StereoSignal {
    std::vector<double> left, right;
    StereoSignal() : left(kBlock * kBlocks), right(kBlock * kBlocks) {
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = std::sin(static_cast<double>(i) * 0.01);
            right[i] = std::sin(static_cast<double>(i) * 0.013);
        }
    }
};

template <typename Oversampler>
void prepare(Oversampler&, COversampler::FilterPath) {}
void prepare(COversampler& oversampler, COversampler::FilterPath path) {
    oversampler.useFilterPath(path);
}

// The shipping oversampler takes both channels in one pass; the older versions take one at a time.
template <typename Oversampler>
void upAndDownBoth(Oversampler& left, Oversampler& right, double* blockLeft, double* blockRight) {
    left.upsample(blockLeft, kBlock);
    right.upsample(blockRight, kBlock);
    left.downsample(blockLeft, kBlock);
    right.downsample(blockRight, kBlock);
}
void upAndDownBoth(COversampler& left, COversampler& right, double* blockLeft, double* blockRight) {
    COversampler::upsample(left, right, blockLeft, blockRight, kBlock);
    COversampler::downsample(left, right, blockLeft, blockRight, kBlock);
}

// The first kBlocks blocks of the signal's left channel through up- and down-sampling.
template <typename Oversampler>
std::vector<double> render(const StereoSignal& signal, COversampler::FilterPath path) {
    Oversampler oversampler;
    prepare(oversampler, path);
    std::vector<double> output;
    for (int block = 0; block < kBlocks; ++block) {
        double samples[2 * kBlock];
        std::memcpy(samples, signal.left.data() + block * kBlock, sizeof(double) * kBlock);
        oversampler.upsample(samples, kBlock);
        oversampler.downsample(samples, kBlock);
        output.insert(output.end(), samples, samples + kBlock);
    }
    return output;
}

template <typename Oversampler>
void upAndDown(benchmark::State& state, COversampler::FilterPath path) {
    if (!COversampler::available(path)) {
        state.SkipWithError("the processor lacks this filter path");
        return;
    }
    const StereoSignal signal;
    Oversampler left, right;
    prepare(left, path);
    prepare(right, path);
    double blockLeft[2 * kBlock], blockRight[2 * kBlock];
    std::size_t offset = 0;
    for (auto _ : state) {
        std::memcpy(blockLeft, signal.left.data() + offset, sizeof(double) * kBlock);
        std::memcpy(blockRight, signal.right.data() + offset, sizeof(double) * kBlock);
        upAndDownBoth(left, right, blockLeft, blockRight);
        benchmark::DoNotOptimize(blockLeft);
        benchmark::DoNotOptimize(blockRight);
        offset = (offset + kBlock) % signal.left.size();
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlock / 44100.0, benchmark::Counter::kIsRate);

    const std::vector<double> output = render<Oversampler>(signal, path);
    const std::vector<double> reference = render<ReferenceOversampler>(signal, path);
    const std::vector<double> previous = render<PreviousOversampler>(signal, path);
    double largest = 0;
    for (std::size_t i = 0; i < output.size(); ++i)
        largest = std::max(largest, std::fabs(output[i] - reference[i]));
    state.counters["max_difference"] = largest;
    state.counters["same_bits"] =
        std::memcmp(output.data(), previous.data(), output.size() * sizeof(double)) == 0;
}

using Path = COversampler::FilterPath;
const bool registered = [] {
    benchmark::RegisterBenchmark("Oversampler/first", upAndDown<ReferenceOversampler>, Path::Plain);
    benchmark::RegisterBenchmark("Oversampler/previous", upAndDown<PreviousOversampler>,
                                 Path::Plain);
    benchmark::RegisterBenchmark("Oversampler/plain", upAndDown<COversampler>, Path::Plain);
    benchmark::RegisterBenchmark("Oversampler/avx", upAndDown<COversampler>, Path::Avx);
    benchmark::RegisterBenchmark("Oversampler/avx512", upAndDown<COversampler>, Path::Avx512);
    return true;
}();

}  // namespace
