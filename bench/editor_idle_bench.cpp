// The editor's idle as a host drives it: one call every 40 ms for 10 s while audio plays and
// both needles move, the editor drawing into an off-screen window that discards what it is
// shown (the cost of the X server's copy is not the editor's). Each iteration is one idle
// call, timed in the thread's CPU time; audio processing between the calls is not counted.
//
// Counters: idle_us = CPU microseconds per idle call; ms_per_s = CPU milliseconds per second
// of editor time at 25 idle calls a second; needle_moves = idle calls in which the left needle
// moved to another frame (so the figure includes real redraws).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "effect/vst/calorvane.h"
#include "effect/vst/editor_attachment.h"
#include "effect/editor/calorvane_editor.h"
#include "effect/editor/movie_meter.h"
#include "platform/platform_window.h"
#include "platform/window_factory.h"

namespace {

constexpr int kIdleIntervalMs = 40;
constexpr int kIdleCalls = 10 * 1000 / kIdleIntervalMs;
constexpr double kSampleRate = 44100;
constexpr int kFramesPerIdle = static_cast<int>(kSampleRate * kIdleIntervalMs / 1000);

class DiscardingWindow : public platform::PlatformWindow {
public:
    bool isOpen() const override { return true; }
    int mouseButtons() override { return 0; }
    platform::PointerPosition mousePosition() override { return {10, 150}; }
    std::uint32_t tickCount() override { return ticks += kIdleIntervalMs; }
    void sleep(int) override {}
    int doubleClickTime() const override { return 400; }
    void setCursor(platform::CursorKind) override {}
    void present(const platform::Image& picture, const platform::Rect& area) override {
        benchmark::DoNotOptimize(&picture);
        ++presents;
        presentedPixels += static_cast<long>(area.width()) * area.height();
    }
    void pumpEvents(platform::WindowEvents&, bool) override {}
    void setKeyboardFocus(bool) override {}
    int popupMenu(const std::vector<platform::MenuItem>&, platform::PointerPosition, int) override {
        return -1;
    }
    platform::PointerPosition screenOrigin() override { return {0, 0}; }

    int presents = 0;
    long presentedPixels = 0;

private:
    std::uint32_t ticks = 0;
};

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A drum-like signal: a decaying 80 Hz tone every half second over a quieter sine, loud
// enough for the over LEDs now and then, so both needles keep moving.
void fillSignal(std::vector<float>& left, std::vector<float>& right, long& position) {
    for (std::size_t i = 0; i < left.size(); ++i, ++position) {
        const double t = static_cast<double>(position) / kSampleRate;
        const double beat = std::fmod(t, 0.5);
        const double hit = 1.2 * std::exp(-beat * 12) * std::sin(2 * M_PI * 80 * t);
        const double bed = 0.2 * std::sin(2 * M_PI * 440 * t);
        left[i] = static_cast<float>(hit + bed);
        right[i] = static_cast<float>(0.7 * hit + bed);
    }
}

void EditorIdle(benchmark::State& state) {
    const bool playing = state.range(0) != 0;
    char folder[] = "/tmp/calorvane-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch settings folder");
        return;
    }
    setenv("CALORVANE_SETTINGS_DIR", folder, 1);
    DiscardingWindow* window = nullptr;
    platform::setWindowMaker([&window](std::uintptr_t, int, int) {
        auto made = std::make_unique<DiscardingWindow>();
        window = made.get();
        return std::unique_ptr<platform::PlatformWindow>(std::move(made));
    });
    {
        Calorvane effect(quietHost);
        attachEditor(effect);
        effect.setSampleRate(static_cast<float>(kSampleRate));
        effect.resume();
        effect.dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{1}), 0);
        effect.dispatcher(effEditIdle, 0, 0, nullptr, 0);  // the first, full picture

        std::vector<float> left(kFramesPerIdle), right(kFramesPerIdle);
        std::vector<float> outLeft(kFramesPerIdle), outRight(kFramesPerIdle);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        long position = 0;
        double total = 0;
        const int presentsBefore = window->presents;
        const long pixelsBefore = window->presentedPixels;
        auto* editor = static_cast<CalorvaneEditor*>(effect.getEditor());
        int needleMoves = 0;
        int previousFrame = editor->getMeter(0)->currentFrame();
        for (auto _ : state) {
            if (playing) {
                fillSignal(left, right, position);
                effect.processReplacing(inputs, outputs, kFramesPerIdle);
            }
            const double start = threadCpuSeconds();
            effect.dispatcher(effEditIdle, 0, 0, nullptr, 0);
            const double spent = threadCpuSeconds() - start;
            total += spent;
            state.SetIterationTime(spent);
            const int frame = editor->getMeter(0)->currentFrame();
            if (frame != previousFrame) ++needleMoves;
            previousFrame = frame;
        }
        const double perIdle = total / static_cast<double>(state.iterations());
        state.counters["idle_us"] = perIdle * 1e6;
        state.counters["ms_per_s"] = perIdle * 1e3 * (1000.0 / kIdleIntervalMs);
        // Idle calls in which the left needle moved to another frame.
        state.counters["needle_moves"] = needleMoves;
        // Copies to the window and the pixels they carried, per idle call.
        state.counters["presents"] = window->presents - presentsBefore;
        state.counters["px_per_idle"] = static_cast<double>(window->presentedPixels - pixelsBefore) /
                                        static_cast<double>(state.iterations());
        effect.dispatcher(effEditClose, 0, 0, nullptr, 0);
    }
    platform::setWindowMaker({});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(EditorIdle)
    ->ArgName("playing")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kIdleCalls)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
