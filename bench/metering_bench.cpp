// What the needle meters cost: SignalPath::process with the meters off, on as VU and on as PPM
// (gain reduction, the default source), for the single- and three-band linked kernels with and
// without FAT, stereo noise in 512-frame blocks. The counter "realtime" is audio seconds per CPU
// second; the LV2 build meters always, so its speed is the "VU" row's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effect/dsp/signal_path.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100;

enum class Meters { Off, Vu, Ppm };

std::unique_ptr<SignalPath> makePath(bool multiband, bool fat, Meters meters) {
    auto path = std::make_unique<SignalPath>(model::kMainCore);
    SignalSettings settings;
    ProcessingValues& v = settings.values;
    v.processOn = 1;
    v.multiband = v.mode = multiband;
    v.monoStereo = 1;
    v.linked = 1;
    v.oversample = fat;
    v.driveGain = 2;
    v.meterSource = MeterGainReduction;
    v.meterType = meters == Meters::Ppm ? 1.0f : 0.0f;
    v.kneeScale = inverseCurve(v, static_cast<float>(1 / v.ceilingGain));
    v.smallSignalGain = smallSignalGain(v);
    settings.updateFilters(kRate);
    settings.updateDynamics(kRate, model::kMainCore);
    path->publish(settings);
    path->resetRingPositions(kRate);
    path->clearBuffers();
    path->resetFilterStates();
    path->resetOversamplers();
    path->resetVuFilters();
    path->resetMeterValues();
    path->takeSettings();
    path->meters.meterEnabled = meters == Meters::Off ? 0 : 1;
    return path;
}

void processMetered(benchmark::State& state, bool multiband, bool fat, Meters meters) {
    const auto path = makePath(multiband, fat, meters);
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0, 0.3f);
    std::vector<float> left(kBlock * 64), right(kBlock * 64), outLeft(kBlock), outRight(kBlock);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = noise(random), right[i] = noise(random);
    std::size_t offset = 0;
    for (auto _ : state) {
        path->process(left.data() + offset, right.data() + offset, outLeft.data(), outRight.data(), kBlock, kRate);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        offset = (offset + kBlock) % left.size();
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

const bool registered = [] {
    for (bool multiband : {false, true})
        for (bool fat : {false, true})
            for (Meters meters : {Meters::Off, Meters::Vu, Meters::Ppm}) {
                const std::string name = std::string(multiband ? "MultiLinked" : "SingleLinked") +
                                         (fat ? "/FAT" : "/plain") +
                                         (meters == Meters::Off  ? "/meters-off"
                                          : meters == Meters::Vu ? "/VU"
                                                                 : "/PPM");
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    processMetered(state, multiband, fat, meters);
                });
            }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
