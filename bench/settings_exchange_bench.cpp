// What a parameter change costs on the parameter side: computing the filters and dynamics of
// a settings block, and publishing it; and what taking it costs the audio thread.
#include <benchmark/benchmark.h>

#include "effect/dsp/signal_path.h"

namespace {

void computeSettings(benchmark::State& state) {
    SignalSettings settings;
    double cutoff = 50;
    for (auto _ : state) {
        settings.values.lowCutoffHz = cutoff;
        cutoff = cutoff == 50 ? 60 : 50;
        settings.setVuIntegration(300);
        settings.updateFilters(44100);
        settings.updateDynamics(44100);
        benchmark::DoNotOptimize(settings);
    }
}

void publishAndTake(benchmark::State& state) {
    SettingsExchange<SignalSettings> exchange;
    SignalSettings settings, taken;
    for (auto _ : state) {
        exchange.publish(settings, exchange.nextChange());
        benchmark::DoNotOptimize(exchange.take(taken));
    }
}

void takeWithNothingNew(benchmark::State& state) {
    SettingsExchange<SignalSettings> exchange;
    SignalSettings taken;
    for (auto _ : state) benchmark::DoNotOptimize(exchange.take(taken));
}

BENCHMARK(computeSettings)->Name("Settings/compute");
BENCHMARK(publishAndTake)->Name("Settings/publishAndTake");
BENCHMARK(takeWithNothingNew)->Name("Settings/takeNothingNew");

}  // namespace
