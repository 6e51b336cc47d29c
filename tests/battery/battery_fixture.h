// Shared pieces of the host battery: the short or long form, loading a build, rendering with a
// block pattern, the output checks and the counters of allocations and locks.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/realtime_counter.h"
#include "host/vst_host.h"
#include "tests/battery/build_table.h"
#include "tests/support/temp_settings.h"

// Like any host with drawing libraries of its own, the battery keeps cairo (and with it
// pixman, freetype, fontconfig and libpng) loaded for the whole run, rather than have each
// plug-in unload take them along. Under the sanitizers that matters: pixman's load-time tables
// would be reported as lost, and ThreadSanitizer stops when a library it was told to ignore is
// unloaded.
inline const bool kDrawingLibrariesStayLoaded = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_NODELETE) != nullptr;

// `scripts/test --long` sets CALORVANE_BATTERY=long: more rates, kernels, steps and seconds.
inline bool longBattery() {
    const char* form = std::getenv("CALORVANE_BATTERY");
    return form != nullptr && std::string(form) == "long";
}
inline int scaled(int shortCount, int longCount) { return longBattery() ? longCount : shortCount; }


struct Stereo {
    std::vector<double> left, right;
    std::size_t size() const { return left.size(); }
};

inline Stereo noise(std::size_t frames, double level, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, 0.3);
    Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        // Louder and quieter stretches, so detectors attack and release.
        const double swell = (i / 4096) % 3 == 0 ? 3.0 : (i / 4096) % 3 == 1 ? 1.0 : 0.1;
        out.left[i] = std::clamp(level * swell * gauss(random), -1.0, 1.0);
        out.right[i] = std::clamp(level * swell * gauss(random), -1.0, 1.0);
    }
    return out;
}

inline std::unique_ptr<host::VstPlugin> loadBuild(const BatteryBuild& build, double rate = 44100,
                                                  int maxBlock = 4096) {
    host::HostConfig config;
    config.sampleRate = rate;
    config.blockSize = maxBlock;
    std::string error;
    auto plugin = host::VstPlugin::load(build.path, config, &error);
    EXPECT_NE(plugin, nullptr) << build.name << ": " << error;
    if (plugin == nullptr) return nullptr;
    plugin->setRecording(false);
    plugin->setSampleRate(static_cast<float>(rate));
    plugin->setBlockSize(maxBlock);
    return plugin;
}

// Every output sample is finite, normal (or zero) and within the build's bound.
struct OutputCheck {
    double bound;
    long samples = 0, nonFinite = 0, subnormal = 0, overBound = 0;
    double peak = 0;

    void see(double x) {
        ++samples;
        if (!std::isfinite(x)) {
            ++nonFinite;
            return;
        }
        if (std::fpclassify(x) == FP_SUBNORMAL) ++subnormal;
        if (std::fabs(x) > bound) ++overBound;
        peak = std::max(peak, std::fabs(x));
    }
    void see(const Stereo& out) {
        for (std::size_t i = 0; i < out.size(); ++i) see(out.left[i]), see(out.right[i]);
    }
    bool clean() const { return samples > 0 && nonFinite == 0 && subnormal == 0 && overBound == 0; }
    std::string describe() const {
        return std::to_string(samples) + " samples: " + std::to_string(nonFinite) + " not finite, " +
               std::to_string(subnormal) + " subnormal, " + std::to_string(overBound) +
               " over the bound, peak " + std::to_string(peak);
    }
};

struct RenderOptions {
    std::vector<int> blocks{512};  // host block sizes, cycled
    bool useDouble = false;
    bool inPlace = false;
};

// Renders `input` in host blocks cycling through `options.blocks`; the output is widened to
// double whatever the sample width.
inline Stereo render(host::VstPlugin& plugin, const Stereo& input, const RenderOptions& options) {
    const std::size_t frames = input.size();
    Stereo output{std::vector<double>(frames), std::vector<double>(frames)};
    std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
    std::vector<double> inLD = input.left, inRD = input.right;
    std::vector<double> outLD(frames), outRD(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        inL[i] = static_cast<float>(input.left[i]);
        inR[i] = static_cast<float>(input.right[i]);
    }
    if (options.inPlace) {
        outL = inL, outR = inR, outLD = inLD, outRD = inRD;
    }
    std::size_t start = 0;
    for (std::size_t call = 0; start < frames; ++call) {
        const auto block = static_cast<std::size_t>(options.blocks[call % options.blocks.size()]);
        const auto count = static_cast<VstInt32>(std::min(block, frames - start));
        if (options.useDouble) {
            double* inputs[2] = {(options.inPlace ? outLD : inLD).data() + start,
                                 (options.inPlace ? outRD : inRD).data() + start};
            double* outputs[2] = {outLD.data() + start, outRD.data() + start};
            plugin.processDouble(inputs, outputs, count);
        } else {
            float* inputs[2] = {(options.inPlace ? outL : inL).data() + start,
                                (options.inPlace ? outR : inR).data() + start};
            float* outputs[2] = {outL.data() + start, outR.data() + start};
            plugin.process(inputs, outputs, count);
        }
        start += static_cast<std::size_t>(count);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        output.left[i] = options.useDouble ? outLD[i] : outL[i];
        output.right[i] = options.useDouble ? outRD[i] : outR[i];
    }
    return output;
}

inline double peakOf(const Stereo& signal, std::size_t from, std::size_t to) {
    double peak = 0;
    for (std::size_t i = from; i < std::min(to, signal.size()); ++i)
        peak = std::max({peak, std::fabs(signal.left[i]), std::fabs(signal.right[i])});
    return peak;
}

class BatteryTest : public ::testing::TestWithParam<BatteryBuild> {
protected:
    TempSettings settings;
};

inline std::string buildName(const ::testing::TestParamInfo<BatteryBuild>& info) {
    return info.param.name;
}
