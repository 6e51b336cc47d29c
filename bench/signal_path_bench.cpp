// Realtime factor of each kernel, for both builds' cores: SignalPath::process on a stereo signal in 512-frame host
// blocks, reported as the counter "realtime" (audio seconds per CPU second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effect/dsp/signal_path.h"

namespace {

// Measures how fast SignalPath::process runs each kernel in kKernels, reported as the counter
// "realtime". It covers 44.1 and 96 kHz, plain and FAT, and float and double samples. It also
// covers the classic core and a silence-after-loud case. makePath fills a settings block,
// publishes it and resets the path before taking it, so the first timed block already runs the
// chosen kernel. The timed loops feed 512-frame blocks from a fixed test signal, and
// reportRealtime turns the iteration count into audio seconds. Every case is registered in a
// static initializer before BENCHMARK_MAIN runs.
struct Kernel {
    const char* name;
    int processOn, multiband;
    float monoStereo;
    int linked;
};

// Each row gives name, processOn, multiband, monoStereo and linked. "Through" turns processing
// off, "Mono" rows set monoStereo to 0 and "Unlinked" rows set linked to 0.
constexpr Kernel kKernels[] = {
    {"Through", 0, 0, 1, 1},     {"SingleLinked", 1, 0, 1, 1}, {"SingleUnlinked", 1, 0, 1, 0},
    {"SingleMono", 1, 0, 0, 1},  {"MultiLinked", 1, 1, 1, 1},  {"MultiUnlinked", 1, 1, 1, 0},
    {"MultiMono", 1, 1, 0, 1},
};

// The default preset with the chosen kernel and Drive +6 dB (so the gain moves), resumed at `rate`.
std::unique_ptr<SignalPath> makePath(const Kernel& kernel, double rate, bool fat,
                                     const model::CoreConfiguration& core) {
    auto path = std::make_unique<SignalPath>(core);
    SignalSettings settings;
    ProcessingValues& v = settings.values;
    v.processOn = kernel.processOn;
    v.multiband = kernel.multiband;
    v.mode = kernel.multiband;
    v.monoStereo = kernel.monoStereo;
    v.linked = kernel.linked;
    // FAT is honoured only at or below 100 kHz. Both registered rates, 44100 and 96000, pass this
    // test, so every FAT row oversamples.
    v.oversample = fat && rate <= 100000;
    v.driveGain = 2;
    // Both values are computed from fields already set in v, so they must come after the kernel
    // and drive settings.
    v.kneeScale = inverseCurve(v, static_cast<float>(1 / v.ceilingGain));
    v.smallSignalGain = smallSignalGain(v);
    settings.updateFilters(rate);
    settings.updateDynamics(rate, core);
    path->publish(settings);
    // The resets sit between publish and takeSettings, so the taken settings meet cleared rings,
    // buffers, filters and oversamplers.
    path->resetRingPositions(rate);
    path->clearBuffers();
    path->resetFilterStates();
    path->resetOversamplers();
    path->takeSettings();
    return path;
}

template <typename Sample>
struct TestSignal {
    // 64 blocks of 512 frames gives 32768 frames per channel. The two sines step 0.01 and 0.013
    // radians a sample, so the channels differ and unlinked and mono kernels see unlike input.
    static constexpr int kBlock = 512;
    std::vector<Sample> left, right;
    TestSignal() : left(kBlock * 64), right(kBlock * 64) {
        std::mt19937 random(42);
        std::normal_distribution<double> noise(0, 0.3);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<Sample>(noise(random) + 0.4 * std::sin(static_cast<double>(i) * 0.01));
            right[i] = static_cast<Sample>(noise(random) + 0.4 * std::sin(static_cast<double>(i) * 0.013));
        }
    }
};

// Audio seconds processed per CPU second, as the counter "realtime".
void reportRealtime(benchmark::State& state, int block, double rate) {
    // For example, 1000 iterations of 512 frames at 44100 Hz is about 11.6 audio seconds. kIsRate
    // divides this by the measured time, giving audio seconds per second.
    const double audioSeconds = static_cast<double>(state.iterations()) * block / rate;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

template <typename Sample>
void processKernel(benchmark::State& state, const Kernel& kernel, double rate, bool fat,
                   const model::CoreConfiguration& core = model::kMainCore) {
    const auto path = makePath(kernel, rate, fat, core);
    const TestSignal<Sample> signal;
    constexpr int kBlock = TestSignal<Sample>::kBlock;
    std::vector<Sample> outLeft(kBlock), outRight(kBlock);
    std::size_t offset = 0;
    for (auto _ : state) {
        path->process(signal.left.data() + offset, signal.right.data() + offset, outLeft.data(), outRight.data(),
                      kBlock, rate);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        // The offset wraps to the start after the last block: 32256 + 512 = 32768, and 32768 %
        // 32768 = 0.
        offset = (offset + kBlock) % signal.left.size();
    }
    reportRealtime(state, kBlock, rate);
}

// Silence after loud audio, timed once the tails have decayed for 30 s: decaying filter and
// detector states are where subnormal numbers would appear, and with them a slowdown that
// hosts notice as CPU spikes in quiet passages. Compare with the same kernel on noise.
template <typename Sample>
void processSilenceAfterLoud(benchmark::State& state, const Kernel& kernel, double rate) {
    // FAT is always on here, so at 44100 Hz the oversampler's states decay too.
    const auto path = makePath(kernel, rate, true, model::kMainCore);
    const TestSignal<Sample> loud;
    constexpr int kBlock = TestSignal<Sample>::kBlock;
    const std::vector<Sample> silence(kBlock);
    std::vector<Sample> outLeft(kBlock), outRight(kBlock);
    // One untimed pass over all 64 loud blocks fills the filter and detector states before the
    // silence.
    for (std::size_t offset = 0; offset < loud.left.size(); offset += kBlock)
        path->process(loud.left.data() + offset, loud.right.data() + offset, outLeft.data(), outRight.data(), kBlock,
                      rate);
    // 30 * 44100 / 512 is 2583.98, truncated to 2583 blocks, just under 30 s of silence.
    for (int block = 0; block < static_cast<int>(30 * rate / kBlock); ++block)
        path->process(silence.data(), silence.data(), outLeft.data(), outRight.data(), kBlock, rate);
    for (auto _ : state) {
        path->process(silence.data(), silence.data(), outLeft.data(), outRight.data(), kBlock, rate);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    reportRealtime(state, kBlock, rate);
}

const bool registered = [] {
    for (const Kernel& kernel : kKernels)
        for (double rate : {44100.0, 96000.0})
            for (bool fat : {false, true}) {
                const std::string setting = std::string(kernel.name) + "/" + std::to_string(static_cast<int>(rate)) +
                                            (fat ? "/FAT" : "/plain");
                // The lambdas capture kernel, rate and fat by copy, so they remain valid after the
                // loop ends. A name looks like "MultiLinked/96000/FAT/64bit".
                benchmark::RegisterBenchmark((setting + "/32bit").c_str(), [=](benchmark::State& state) {
                    processKernel<float>(state, kernel, rate, fat);
                });
                benchmark::RegisterBenchmark((setting + "/64bit").c_str(), [=](benchmark::State& state) {
                    processKernel<double>(state, kernel, rate, fat);
                });
            }
    // The classic build's core: shorter rings, no oversampling.
    for (const Kernel& kernel : kKernels)
        for (double rate : {44100.0, 96000.0}) {
            // The classic core is registered for 32-bit samples only, always with fat false.
            const std::string setting = std::string(kernel.name) + "/" + std::to_string(static_cast<int>(rate)) + "/classic";
            benchmark::RegisterBenchmark((setting + "/32bit").c_str(), [=](benchmark::State& state) {
                processKernel<float>(state, kernel, rate, false, model::kClassicCore);
            });
        }
    for (const Kernel& kernel : kKernels) {
        const std::string setting = std::string(kernel.name) + "/44100/FAT/silence-after-loud";
        benchmark::RegisterBenchmark((setting + "/32bit").c_str(), [=](benchmark::State& state) {
            processSilenceAfterLoud<float>(state, kernel, 44100);
        });
        benchmark::RegisterBenchmark((setting + "/64bit").c_str(), [=](benchmark::State& state) {
            processSilenceAfterLoud<double>(state, kernel, 44100);
        });
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
