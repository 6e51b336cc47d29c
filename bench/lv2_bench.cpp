// The LV2 build against the VST build on the same case: three bands and FAT at 44.1 kHz, stereo
// noise in 512-frame blocks, each through its own host interface (our VST host library; lilv).
// The LV2 build keeps its meters on (its meter ports are always there); the VST build meters
// only while its editor is open, and here it has none. BM_Lv2AgainstVst alternates the two and
// is the figure to read on a busy machine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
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

// Both builds set up for the case.
struct VstSide {
    std::unique_ptr<host::VstPlugin> plugin;
    explicit VstSide(std::string& error) {
        host::HostConfig config;
        config.blockSize = kBlock;
        plugin = host::VstPlugin::load(CALORVANE_BENCH_PLUGIN, config, &error);
        if (plugin == nullptr) return;
        plugin->setRecording(false);
        plugin->dispatch(effOpen);
        plugin->setSampleRate(static_cast<float>(kRate));
        plugin->setBlockSize(kBlock);
        plugin->setParameter(Param::Mode, 1);
        plugin->setParameter(Param::FAT, 1);
        plugin->resume();
    }
    bool ready() const { return plugin != nullptr; }
    void render(std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL, std::vector<float>& outR) {
        for (int start = 0; start < kFrames; start += kBlock) {
            float* inputs[2] = {inL.data() + start, inR.data() + start};
            float* outputs[2] = {outL.data() + start, outR.data() + start};
            plugin->process(inputs, outputs, kBlock);
        }
    }
};

struct Lv2Side {
    lv2_host::World world{CALORVANE_LV2_BUNDLE};
    std::unique_ptr<lv2_host::Instance> instance;
    explicit Lv2Side(std::string& error) {
        const LilvPlugin* plugin = world.plugin("http://www.kytheral.com/lv2/calorvane2");
        if (plugin == nullptr) {
            error = "the bundle has no KYT Calorvane2";
            return;
        }
        instance = std::make_unique<lv2_host::Instance>(world, plugin, kRate);
        if (!instance->ok()) {
            error = "no instance";
            instance.reset();
            return;
        }
        instance->port("Mode") = 1;
        instance->port("FAT") = 1;
    }
    bool ready() const { return instance != nullptr; }
    void render(std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL, std::vector<float>& outR) {
        for (int start = 0; start < kFrames; start += kBlock) {
            lilv_instance_connect_port(instance->instance, 0, inL.data() + start);
            lilv_instance_connect_port(instance->instance, 1, inR.data() + start);
            lilv_instance_connect_port(instance->instance, 2, outL.data() + start);
            lilv_instance_connect_port(instance->instance, 3, outR.data() + start);
            instance->run(kBlock);
        }
    }
};

// One build alone.
template <typename Side>
void renderAlone(benchmark::State& state) {
    std::string error;
    Side side(error);
    if (!side.ready()) return state.SkipWithError(error.c_str());
    std::vector<float> inL = noise(1), inR = noise(2), outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        side.render(inL, inR, outL, outR);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
void BM_VstBuild(benchmark::State& state) { renderAlone<VstSide>(state); }
void BM_Lv2Build(benchmark::State& state) { renderAlone<Lv2Side>(state); }

// The two side by side: each iteration renders the same audio through one build, then the
// other (which goes first alternates), so both meet the same load on a shared machine. The
// counter lv2_over_vst is the median of the iterations' time ratios.
void BM_Lv2AgainstVst(benchmark::State& state) {
    std::string error;
    VstSide vst(error);
    if (!vst.ready()) return state.SkipWithError(error.c_str());
    Lv2Side lv2(error);
    if (!lv2.ready()) return state.SkipWithError(error.c_str());
    std::vector<float> inL = noise(1), inR = noise(2), outL(kFrames), outR(kFrames);
    std::vector<double> ratios;
    bool lv2First = false;
    using Clock = std::chrono::steady_clock;
    const auto timed = [&](auto& side) {
        const Clock::time_point start = Clock::now();
        side.render(inL, inR, outL, outR);
        benchmark::DoNotOptimize(outL.data());
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        double vstSeconds = 0, lv2Seconds = 0;
        if (lv2First) {
            lv2Seconds = timed(lv2);
            vstSeconds = timed(vst);
        } else {
            vstSeconds = timed(vst);
            lv2Seconds = timed(lv2);
        }
        lv2First = !lv2First;
        ratios.push_back(lv2Seconds / vstSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["lv2_over_vst"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.SetItemsProcessed(state.iterations() * 2 * kFrames);
}

BENCHMARK(BM_VstBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lv2Build)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lv2AgainstVst)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
