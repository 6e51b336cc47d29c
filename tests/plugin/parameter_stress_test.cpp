// Parameters changing while audio runs, as hosts do it: one thread processes 512-frame blocks
// while two others set random parameters (the composite stereo selector and the global ones
// included) and select presets. The output must stay finite, normal and bounded. Run it under
// ThreadSanitizer with `scripts/test --tsan`. CALORVANE_STRESS_SECONDS lengthens the run.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "effect/model/param_index.h"
#include "effect/vst/preset_system_effect.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

// Bound on |output| for inputs within [-1, 1]. The dry path is the input times Output (at most
// +12 dB, x4). The wet path is the processed signal times Ceiling (x4) and Output (x4); the
// limiter holds the processed signal to full scale, and without the brick wall the envelope
// still follows the detector's peak, so only its attack lag (5 % of the step), the three bands'
// sum and the half-band filters' ringing under FAT (about 10 %) lift it above 1: a factor of 4
// covers them with room. 4 x 4 x 4 = 64, far below the 288 seen while settings raced.
constexpr double kOutputBound = 64;

// Every index a host or the editor sets: the 31 processing parameters, the global ones and
// the composite stereo selector.
std::vector<int> settableIndices() {
    std::vector<int> indices;
    for (int index = Param::Process; index <= Param::LR; ++index) indices.push_back(index);
    for (int index = Param::VuIntegr; index <= Param::KnobMode; ++index) indices.push_back(index);
    indices.push_back(Param::StereoMode);
    return indices;
}

double stressSeconds() {
    const char* text = std::getenv("CALORVANE_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 3;
}

struct OutputCheck {
    long samples = 0, nonFinite = 0, subnormal = 0, overBound = 0;
    double peak = 0;
    long firstBad = -1;

    void see(double x) {
        if (!std::isfinite(x)) {
            ++nonFinite;
            if (firstBad < 0) firstBad = samples;
        } else {
            if (std::fpclassify(x) == FP_SUBNORMAL) ++subnormal;
            if (std::fabs(x) > kOutputBound) ++overBound;
            peak = std::max(peak, std::fabs(x));
        }
        ++samples;
    }
};

TEST(ParameterStress, RandomParametersAndPresetsWhileProcessingKeepTheOutputSound) {
    TempSettings settings;
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->setRecording(false);  // host callbacks now arrive from three threads
    plugin->setSampleRate(44100);
    plugin->setBlockSize(512);
    plugin->resume();
    AEffect* const effect = plugin->effect();
    // Preset selection is the editor's; the test reaches it the way the editor does.
    auto* presets = static_cast<CPresetSystemEffect*>(static_cast<AudioEffect*>(effect->object));

    std::atomic<bool> running{true};
    const std::vector<int> indices = settableIndices();
    std::atomic<long> changes{0};
    const auto changeParameters = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> pick(0, indices.size() - 1);
        std::uniform_real_distribution<float> value(0, 1);
        std::uniform_int_distribution<int> slot(0, 30);
        long count = 0;
        while (running.load(std::memory_order_relaxed)) {
            if (++count % 200 == 0) {
                presets->selectPreset(slot(random));
            } else {
                const float x = count % 7 == 0 ? static_cast<float>(count / 7 % 2) : value(random);
                effect->setParameter(effect, indices[pick(random)], x);
            }
        }
        changes += count;
    };
    std::thread first(changeParameters, 11u), second(changeParameters, 12u);

    constexpr int kBlock = 512;
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 0.3);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    std::vector<double> inLD(kBlock), inRD(kBlock), outLD(kBlock), outRD(kBlock);
    OutputCheck check;
    const auto start = std::chrono::steady_clock::now();
    const auto duration = std::chrono::duration<double>(stressSeconds());
    for (long block = 0; std::chrono::steady_clock::now() - start < duration; ++block) {
        const double loudness = block % 16 < 4 ? 3 : 1;
        for (int i = 0; i < kBlock; ++i) {
            const auto k = static_cast<std::size_t>(i);
            inLD[k] = std::clamp(loudness * noise(random), -1.0, 1.0);
            inRD[k] = std::clamp(loudness * noise(random), -1.0, 1.0);
            inL[k] = static_cast<float>(inLD[k]);
            inR[k] = static_cast<float>(inRD[k]);
        }
        if (block % 2 == 0) {
            float* inputs[2] = {inL.data(), inR.data()};
            float* outputs[2] = {outL.data(), outR.data()};
            effect->processReplacing(effect, inputs, outputs, kBlock);
            for (int i = 0; i < kBlock; ++i) check.see(outL[static_cast<std::size_t>(i)]), check.see(outR[static_cast<std::size_t>(i)]);
        } else {
            double* inputs[2] = {inLD.data(), inRD.data()};
            double* outputs[2] = {outLD.data(), outRD.data()};
            effect->processDoubleReplacing(effect, inputs, outputs, kBlock);
            for (int i = 0; i < kBlock; ++i) check.see(outLD[static_cast<std::size_t>(i)]), check.see(outRD[static_cast<std::size_t>(i)]);
        }
    }
    running = false;
    first.join();
    second.join();

    std::printf("%ld samples, %ld parameter changes: %ld not finite (first at %ld), %ld subnormal, "
                "%ld above %g, peak %g\n",
                check.samples, changes.load(), check.nonFinite, check.firstBad, check.subnormal,
                check.overBound, kOutputBound, check.peak);
    EXPECT_GT(check.samples, 0);
    EXPECT_EQ(check.nonFinite, 0);
    EXPECT_EQ(check.subnormal, 0);
    EXPECT_EQ(check.overBound, 0);
}

}  // namespace
