/*
 * Drives the first battery build through ten simulated minutes at 44.1 kHz in blocks of 512 while
 * randomly automating it, and prints the loudest output sample seen. The generator is seeded from
 * the SEED environment variable, or 1 if unset, so a run can be repeated exactly. Each change to
 * parameters or preset slot is logged with its block number. When a frame's peak exceeds 20, it
 * prints that frame, the last four log entries and parameters 0 to 30 as they read then.
 */
#include <cstdio>
#include "tests/battery/battery_fixture.h"
#include "effect/presets/preset_system_effect.h"
namespace {
TEST(Experiment, RandomAutomation) {
    const BatteryBuild& build = batteryBuilds()[0];
    auto p = loadBuild(build, 44100, 512);
    p->resume();
    // The effect's object pointer is cast back to AudioEffect first, then down to the preset
    // class, so the pointer adjustment follows the actual class hierarchy.
    auto* presets = static_cast<CPresetSystemEffect*>(static_cast<AudioEffect*>(p->effect()->object));
    std::mt19937 random(std::atoi(std::getenv("SEED") ? std::getenv("SEED") : "1"));
    std::uniform_real_distribution<float> u(0, 1);
    std::uniform_int_distribution<int> idx(0, 30), slot(0, 30);
    std::normal_distribution<double> g(0, 0.3);
    std::vector<float> inL(512), inR(512), outL(512), outR(512);
    std::vector<std::string> log;
    double worst = 0;
    // 44100 * 600 / 512 truncates to 51679 blocks, about ten minutes.
    const long blocks = 44100L * 600 / 512;
    for (long b = 0; b < blocks; ++b) {
        if (u(random) < 0.3f) {
            // 1 + idx % 3 gives one to three changes, each with its own random index 0..30 and
            // value.
            int n = 1 + idx(random) % 3;
            std::string what;
            for (int k = 0; k < n; ++k) { int i = idx(random); float v = u(random); p->setParameter(i, v); what += " " + std::to_string(i) + "=" + std::to_string(v); }
            log.push_back(std::to_string(b) + ":" + what);
        }
        if (b % 10 == 5) { float m = u(random) < 0.5f ? 0.f : 1.f, h = u(random); p->setParameter(1, m); p->setParameter(17, h); log.push_back(std::to_string(b) + ": mode " + std::to_string(m) + " highsat " + std::to_string(h)); }
        if (u(random) < 0.01f) { int s = slot(random); presets->selectPreset(s); log.push_back(std::to_string(b) + ": preset " + std::to_string(s)); }
        // The level cycles every 40 blocks: blocks 0 to 39 get 3, blocks 40 to 79 get 1, blocks 80
        // to 119 get 0.1, and so on; at level 3 the noise's spread is 0.9, so the clamp clips
        // often.
        const double level = (b / 40) % 3 == 0 ? 3 : (b / 40) % 3 == 1 ? 1 : 0.1;
        for (int i = 0; i < 512; ++i) { inL[i] = std::clamp(level * g(random), -1.0, 1.0); inR[i] = std::clamp(level * g(random), -1.0, 1.0); }
        float* in[2] = {inL.data(), inR.data()}; float* out[2] = {outL.data(), outR.data()};
        p->process(in, out, 512);
        for (int i = 0; i < 512; ++i) {
            double x = std::max(std::fabs(outL[i]), std::fabs(outR[i]));
            worst = std::max(worst, x);
            if (x > 20) {
                std::printf("block %ld frame %d peak %g\n", b, i, x);
                for (std::size_t k = log.size() > 4 ? log.size() - 4 : 0; k < log.size(); ++k) std::printf("   %s\n", log[k].c_str());
                std::printf("  state:"); for (int j = 0; j <= 30; ++j) std::printf(" %d=%.2f", j, p->getParameter(j)); std::printf("\n");
                // Only the first frame over 20 in a block is reported.
                break;
            }
        }
    }
    std::printf("worst %g\n", worst);
}
}
