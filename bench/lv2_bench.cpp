// The LV2 build against the VST build on the same case: three bands and FAT at 44.1 kHz, stereo
// noise in 512-frame blocks, each through its own host interface (our VST host library; lilv).
// The LV2 build keeps its meters on (its meter ports are always there); the VST build meters
// only while its editor is open, and here it has none.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "effect/model/param_index.h"
#include "host/vst_host.h"
#include "tests/lv2/lv2_host.h"

namespace {

constexpr int kBlock = 512;
constexpr int kFrames = 16 * kBlock;
constexpr double kRate = 44100;

// The effect reads and writes its global settings: never the user's while measuring.
const bool settingsAside = [] {
    if (std::getenv("CALORVANE_SETTINGS_DIR") != nullptr) return false;
    char folder[] = "/tmp/calorvane-bench-XXXXXX";
    return ::mkdtemp(folder) != nullptr && ::setenv("CALORVANE_SETTINGS_DIR", folder, 1) == 0;
}();

std::vector<float> noise(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> samples(kFrames);
    for (float& value : samples) value = sample(random);
    return samples;
}

void BM_VstBuild(benchmark::State& state) {
    host::HostConfig config;
    config.blockSize = kBlock;
    std::string error;
    auto plugin = host::VstPlugin::load(CALORVANE_BENCH_PLUGIN, config, &error);
    if (plugin == nullptr) return state.SkipWithError(error.c_str());
    plugin->setRecording(false);
    plugin->dispatch(effOpen);
    plugin->setSampleRate(static_cast<float>(kRate));
    plugin->setBlockSize(kBlock);
    plugin->setParameter(Param::Mode, 1);
    plugin->setParameter(Param::FAT, 1);
    plugin->resume();
    std::vector<float> inL = noise(1), inR = noise(2), outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        for (int start = 0; start < kFrames; start += kBlock) {
            float* inputs[2] = {inL.data() + start, inR.data() + start};
            float* outputs[2] = {outL.data() + start, outR.data() + start};
            plugin->process(inputs, outputs, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_Lv2Build(benchmark::State& state) {
    lv2_host::World world(CALORVANE_LV2_BUNDLE);
    const LilvPlugin* plugin = world.plugin("http://www.kytheral.com/lv2/calorvane2");
    if (plugin == nullptr) return state.SkipWithError("the bundle has no KYT Calorvane2");
    lv2_host::Instance instance(world, plugin, kRate);
    if (!instance.ok()) return state.SkipWithError("no instance");
    instance.port("Mode") = 1;
    instance.port("FAT") = 1;
    std::vector<float> inL = noise(1), inR = noise(2), outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        for (int start = 0; start < kFrames; start += kBlock) {
            lilv_instance_connect_port(instance.instance, 0, inL.data() + start);
            lilv_instance_connect_port(instance.instance, 1, inR.data() + start);
            lilv_instance_connect_port(instance.instance, 2, outL.data() + start);
            lilv_instance_connect_port(instance.instance, 3, outR.data() + start);
            instance.run(kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_VstBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lv2Build)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
