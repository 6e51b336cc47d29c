// A host sending a parameter again at the position it already has (automation reading the same
// value, a host applying a whole parameter set, a preset selection) must not be heard. A real
// switch of Process, Mode or FAT still starts the other path from empty rings: a run of digital
// silence (at most about the look-ahead), then the new path.
#include <algorithm>
#include <random>
#include <vector>

#include "effect/model/param_index.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

constexpr int kBlock = 64;

// Loud noise through the plug-in in 64-frame blocks; `change` runs at the block boundaries
// given. Answers the longest run of exact zeros in either output channel after the first
// `settle` frames.
template <typename Change>
int longestSilence(host::VstPlugin& plugin, const std::vector<int>& boundaries, Change change, int settle) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.7f, 0.7f);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    int longest = 0, runL = 0, runR = 0;
    constexpr int kBlocks = 44100 / kBlock;
    for (int block = 0; block < kBlocks; ++block) {
        for (int step = 0; step < static_cast<int>(boundaries.size()); ++step)
            if (boundaries[static_cast<std::size_t>(step)] == block) change(step);
        for (int i = 0; i < kBlock; ++i) {
            inL[static_cast<std::size_t>(i)] = noise(random);
            inR[static_cast<std::size_t>(i)] = noise(random);
        }
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        plugin.process(inputs, outputs, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            if (block * kBlock + i < settle) continue;
            runL = outL[static_cast<std::size_t>(i)] == 0 ? runL + 1 : 0;
            runR = outR[static_cast<std::size_t>(i)] == 0 ? runR + 1 : 0;
            longest = std::max({longest, runL, runR});
        }
    }
    return longest;
}

std::unique_ptr<host::VstPlugin> playing(const Build& build) {
    auto plugin = loadPlugin({}, build.path);
    if (plugin == nullptr) return plugin;
    plugin->setSampleRate(44100);
    plugin->setBlockSize(kBlock);
    plugin->resume();
    return plugin;
}

class Resend : public ::testing::TestWithParam<Build> {
protected:
    TempSettings settings;
};

TEST_P(Resend, TheSamePositionSentAgainIsNotHeard) {
    const Build& build = GetParam();
    const struct {
        const char* name;
        int index;
    } parameters[] = {
        {"Process", Param::Process}, {"Mode", Param::Mode}, {"FAT", build.fat},
        {"Mono Stereo", Param::MonoStereo}, {"Drive", Param::Drive}, {"Knee", Param::Knee},
    };
    for (const auto& parameter : parameters) {
        auto plugin = playing(build);
        ASSERT_NE(plugin, nullptr);
        // Exactly the value it holds, then another value at the same switch position.
        const int silence = longestSilence(
            *plugin, {250, 400},
            [&](int step) {
                const float held = plugin->getParameter(parameter.index);
                const float samePosition = held >= 0.5f ? (step == 0 ? held : 0.7f) : (step == 0 ? held : 0.3f);
                plugin->setParameter(parameter.index, samePosition);
            },
            2 * build.latency[0]);
        EXPECT_LT(silence, 8) << parameter.name << " sent again dropped the audio out";
    }
}

TEST_P(Resend, ARealSwitchStillStartsFromEmptyRings) {
    const Build& build = GetParam();
    std::vector<std::pair<const char*, int>> switches = {{"Process", Param::Process}, {"Mode", Param::Mode}};
    if (build.fat != -1 && std::string(build.name) == "Main") switches.emplace_back("FAT", build.fat);
    for (const auto& [name, index] : switches) {
        auto plugin = playing(build);
        ASSERT_NE(plugin, nullptr);
        const int silence = longestSilence(
            *plugin, {250},
            [&, index = index](int) { plugin->setParameter(index, plugin->getParameter(index) >= 0.5f ? 0.0f : 1.0f); },
            2 * build.latency[0]);
        EXPECT_GE(silence, kBlock) << name << " switched: the rings were not emptied";
        EXPECT_LE(silence, 2 * build.latency[0] + kBlock) << name << " switched: silent for too long";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Resend, ::testing::ValuesIn(kBuilds), buildName);

}  // namespace
