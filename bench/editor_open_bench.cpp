// The editor's open as a host does it: effEditOpen and the first idle (the first whole
// picture), at 100, 175, 200 and 300 %. Each run forks a fresh process, so the first open
// finds no art drawn yet and no font loaded; the editor is then closed and opened again in
// that process.
// Times are the child's CPU time.
//
// Counters: first_ms = CPU milliseconds of the first open; second_ms = of the second open;
// art_MB = pixels held by the drawn art with the editor open (MiB); rss_MB = growth of the
// process's resident memory from before the first open to the second open (MiB: the art, the
// editor's picture, the fonts, everything the editor brought in).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effect/vst/calorvane.h"
#include "effect/vst/editor_attachment.h"
#include "platform/platform_window.h"
#include "platform/window_factory.h"
#include "resources/bitmap_resources.h"

namespace {

class DiscardingWindow : public platform::PlatformWindow {
public:
    bool isOpen() const override { return true; }
    int mouseButtons() override { return 0; }
    platform::PointerPosition mousePosition() override { return {10, 150}; }
    std::uint32_t tickCount() override { return ticks += 40; }
    void sleep(int) override {}
    int doubleClickTime() const override { return 400; }
    void setCursor(platform::CursorKind) override {}
    void present(const platform::Image& picture, const platform::Rect&) override {
        benchmark::DoNotOptimize(&picture);
    }
    void pumpEvents(platform::WindowEvents&, bool) override {}
    void setKeyboardFocus(bool) override {}
    int popupMenu(const std::vector<platform::MenuItem>&, platform::PointerPosition, int) override {
        return -1;
    }
    platform::PointerPosition screenOrigin() override { return {0, 0}; }

private:
    std::uint32_t ticks = 0;
};

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct OpenFigures {
    double firstSeconds = 0;
    double secondSeconds = 0;
    double artBytes = 0;
    double residentGrowthBytes = 0;
};

double residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// In the forked child: two opens of one effect's editor.
OpenFigures measureOpens() {
    platform::setWindowMaker([](std::uintptr_t, int, int) {
        return std::unique_ptr<platform::PlatformWindow>(std::make_unique<DiscardingWindow>());
    });
    OpenFigures figures;
    Calorvane effect(quietHost);
    attachEditor(effect);
    const auto open = [&effect] {
        const double start = processCpuSeconds();
        effect.dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{1}), 0);
        effect.dispatcher(effEditIdle, 0, 0, nullptr, 0);
        return processCpuSeconds() - start;
    };
    const double residentBefore = residentBytes();
    figures.firstSeconds = open();
    effect.dispatcher(effEditClose, 0, 0, nullptr, 0);
    figures.secondSeconds = open();
    figures.artBytes = static_cast<double>(editorArtBytes());
    figures.residentGrowthBytes = residentBytes() - residentBefore;
    effect.dispatcher(effEditClose, 0, 0, nullptr, 0);
    return figures;
}

bool runInChild(OpenFigures& figures) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(pipeEnds[0]);
        const OpenFigures measured = measureOpens();
        const bool sent = write(pipeEnds[1], &measured, sizeof measured) == sizeof measured;
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    const bool received = read(pipeEnds[0], &figures, sizeof figures) == sizeof figures;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void EditorOpen(benchmark::State& state) {
    const int percent = static_cast<int>(state.range(0));
    char folder[] = "/tmp/calorvane-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch settings folder");
        return;
    }
    setenv("CALORVANE_SETTINGS_DIR", folder, 1);
    setenv("CALORVANE_UI_SCALE", std::to_string(percent).c_str(), 1);
    double first = 0, second = 0, art = 0, resident = 0;
    for (auto _ : state) {
        OpenFigures figures;
        if (!runInChild(figures)) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        state.SetIterationTime(figures.firstSeconds);
        first += figures.firstSeconds;
        second += figures.secondSeconds;
        art = figures.artBytes;
        resident += figures.residentGrowthBytes;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["first_ms"] = first / runs * 1e3;
    state.counters["second_ms"] = second / runs * 1e3;
    state.counters["art_MB"] = art / (1024.0 * 1024.0);
    state.counters["rss_MB"] = resident / runs / (1024.0 * 1024.0);
    unsetenv("CALORVANE_UI_SCALE");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(EditorOpen)
    ->ArgName("percent")
    ->Arg(100)
    ->Arg(175)
    ->Arg(200)
    ->Arg(300)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
