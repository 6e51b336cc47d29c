// The Tessarine adapter's cost: stereo real-time rendering through wrapper.so (host simulator,
// engine buffers of 512 frames cut into quanta of 32, 64 or 512) against the effect alone
// through a plain VST host loop in blocks of the same size. Both run the same 512 frames of
// the same signal per iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/tessarine/tessarine_host.h"
#include "host/vst_host.h"

namespace {

// Frames per iteration in both benchmarks. Each block size below must divide it, because the inner
// loop steps by the block and never trims the last one: 32, 64 and 512 all divide 512.
constexpr int kEngineBuffer = 512;

// The effect reads and writes its global settings: never the user's while measuring.
const bool settingsAside = [] {
    if (std::getenv("CALORVANE_SETTINGS_DIR") != nullptr) return false;
    char folder[] = "/tmp/calorvane-bench-XXXXXX";
    return ::mkdtemp(folder) != nullptr && ::setenv("CALORVANE_SETTINGS_DIR", folder, 1) == 0;
}();
constexpr double kRate = 44100;

// Gives 512 uniform samples in [-0.5, 0.5) that are the same for the same seed, so both benchmarks
// feed the same left (seed 1) and right (seed 2) signals.
std::vector<float> noise(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> samples(kEngineBuffer);
    for (float& value : samples) value = sample(random);
    return samples;
}

void BM_EffectAlone(benchmark::State& state) {
    const auto block = static_cast<VstInt32>(state.range(0));
    host::HostConfig config;
    config.blockSize = block;
    std::string error;
    auto plugin = host::VstPlugin::load(CALORVANE_BENCH_PLUGIN, config, &error);
    if (plugin == nullptr) return state.SkipWithError(error.c_str());
    plugin->setRecording(false);
    plugin->dispatch(effOpen);
    plugin->setSampleRate(static_cast<float>(kRate));
    plugin->setBlockSize(block);
    plugin->resume();
    std::vector<float> inL = noise(1), inR = noise(2), outL(kEngineBuffer), outR(kEngineBuffer);
    for (auto _ : state) {
        for (int start = 0; start < kEngineBuffer; start += block) {
            float* inputs[2] = {inL.data() + start, inR.data() + start};
            float* outputs[2] = {outL.data() + start, outR.data() + start};
            // With a second argument of 1, the block runs in place: it is first copied to the
            // output, and the effect then reads and writes the same buffers.
            if (state.range(1) != 0) {
                std::copy_n(inL.data() + start, block, outL.data() + start);
                std::copy_n(inR.data() + start, block, outR.data() + start);
                inputs[0] = outputs[0];
                inputs[1] = outputs[1];
            }
            plugin->process(inputs, outputs, block);
        }
        benchmark::DoNotOptimize(outL.data());
    }
    // Items are frames, 512 per iteration whatever the block size, so the rates compare across
    // block sizes and with the adapter.
    state.SetItemsProcessed(state.iterations() * kEngineBuffer);
}

void BM_ThroughAdapter(benchmark::State& state) {
    std::string error;
    auto library =
        tessarine::PlugInLibrary::open(TESSARINE_BUILT_WRAPPER, TESSARINE_ENGINE_FOLDER, &error);
    if (library == nullptr) return state.SkipWithError(error.c_str());
    // The range argument caps the engine quantum, which decides how the 512-frame render below is
    // cut.
    library->setMaximumQuantum(static_cast<std::int32_t>(state.range(0)));
    auto process = library->createProcess(library->typeIndex(fourCharCode("KCVm")), kRate);
    if (process == nullptr) return state.SkipWithError("no process");
    std::vector<float> inL = noise(1), inR = noise(2), outL(kEngineBuffer), outR(kEngineBuffer);
    const float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        process->render(inputs, 2, outputs, 2, kEngineBuffer);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(state.iterations() * kEngineBuffer);
    // Releases the process here, while the library it came from is still open.
    process.reset();
}

// The effect alone runs out of place at blocks of 32, 64 and 512, plus in place at 512; the
// adapter runs at the same three quanta.
BENCHMARK(BM_EffectAlone)->Args({32, 0})->Args({64, 0})->Args({512, 0})->Args({512, 1});
BENCHMARK(BM_ThroughAdapter)->Arg(32)->Arg(64)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
