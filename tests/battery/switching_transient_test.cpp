// Switching a parameter during playback must not throw a burst at the speakers: after a switch
// the output stays within a small factor of the louder of the steady-state peaks with the
// old and with the new setting, at several input levels.
#include <cstdio>

#include "tests/battery/battery_fixture.h"

namespace {

using Setting = std::pair<int, float>;

constexpr std::size_t kBefore = 22050;  // frames played with the old setting
constexpr std::size_t kAfter = 13230;   // frames after each switch
constexpr std::size_t kSettled = 11025; // the steady-state peak is taken from here on

// Noise of a steady level (no swells), so its peaks are the same in every stretch.
Stereo steadyNoise(std::size_t frames, double level, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, 0.3);
    Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        out.left[i] = std::clamp(level * gauss(random), -1.0, 1.0);
        out.right[i] = std::clamp(level * gauss(random), -1.0, 1.0);
    }
    return out;
}

struct SwitchRun {
    double steady;    // peak with the old setting, settled
    double switched;  // peak from the first switch to the end
};

// Plays `from`, switches to `to` between two blocks, plays on, and switches back: the way back
// meets whatever the first setting's path left behind while the second one ran.
SwitchRun playSwitch(const BatteryBuild& build, const std::vector<Setting>& from,
                     const std::vector<Setting>& to, const Stereo& input) {
    auto plugin = loadBuild(build, 44100, 512);
    if (plugin == nullptr) return {};
    for (const auto& [index, value] : from) plugin->setParameter(index, value);
    plugin->resume();
    const Stereo head{std::vector<double>(input.left.begin(), input.left.begin() + kBefore),
                      std::vector<double>(input.right.begin(), input.right.begin() + kBefore)};
    const Stereo tail{std::vector<double>(input.left.begin() + kBefore, input.left.begin() + kBefore + kAfter),
                      std::vector<double>(input.right.begin() + kBefore, input.right.begin() + kBefore + kAfter)};
    const Stereo before = render(*plugin, head, {{441}});
    for (const auto& [index, value] : to) plugin->setParameter(index, value);
    const Stereo after = render(*plugin, tail, {{441}});
    for (const auto& [index, value] : from) plugin->setParameter(index, value);
    const Stereo back = render(*plugin, tail, {{441}});
    return {peakOf(before, kSettled, kBefore), std::max(peakOf(after, 0, kAfter), peakOf(back, 0, kAfter))};
}

struct Worst {
    double ratio = 0;
    std::string what;
};

// Switches `a` to `b` and `b` to `a`; each run's settled part gives the steady peak of its
// starting setting.
void checkBothWays(const BatteryBuild& build, const std::vector<Setting>& a,
                   const std::vector<Setting>& b, const Stereo& input, const std::string& what,
                   Worst& worst) {
    const SwitchRun forth = playSwitch(build, a, b, input);
    const SwitchRun back = playSwitch(build, b, a, input);
    const double steady = std::max(forth.steady, back.steady);
    for (const SwitchRun& run : {forth, back}) {
        const double ratio = run.switched / std::max(steady, 1e-3);
        if (ratio > worst.ratio) worst = {ratio, what + (&run == &forth ? " forth" : " back")};
        EXPECT_LE(run.switched, build.switchOvershoot * steady + 1e-3)
            << what << (&run == &forth ? ", switched forth" : ", switched back") << ": steady peaks "
            << forth.steady << " and " << back.steady;
    }
}

class SwitchingTransientTest : public BatteryTest {};

TEST_P(SwitchingTransientTest, EachParameterBetweenItsExtremesAtSeveralLevels) {
    const BatteryBuild& build = GetParam();
    std::vector<std::vector<Setting>> bases = {{}};  // the defaults
    std::mt19937 random(41);
    std::uniform_real_distribution<float> value(0, 1);
    for (int b = 0; b < scaled(1, 5); ++b) {
        std::vector<Setting> base;
        for (int index : build.processingIndices) base.push_back({index, value(random)});
        base.push_back({0, 1});
        bases.push_back(base);
    }
    Worst worst;
    for (double level : {0.1, 0.5, 1.0}) {
        const Stereo input = steadyNoise(kBefore + kAfter, level, 7);
        for (std::size_t b = 0; b < bases.size(); ++b)
            for (int index : build.processingIndices) {
                std::vector<Setting> low = bases[b], high = bases[b];
                low.push_back({index, 0});
                high.push_back({index, 1});
                checkBothWays(build, low, high, input,
                              "index " + std::to_string(index) + ", base " + std::to_string(b) +
                                  ", level " + std::to_string(level),
                              worst);
            }
    }
    std::printf("largest overshoot x%.3f (%s)\n", worst.ratio, worst.what.c_str());
}

// The host index whose name is `name`, or -1.
int indexNamed(const BatteryBuild& build, const std::string& name) {
    auto plugin = loadBuild(build, 44100, 512);
    for (int index = 0; plugin != nullptr && index < build.parameterCount; ++index)
        if (plugin->parameterName(index) == name) return index;
    return -1;
}

// Every parameter at an extreme, switched at once to another set of extremes (Mode and a
// band's saturation together among them). FineTune, the range the dB knobs move in, stays
// where the pair starts: jumping from 12.5 to 100 % together with Output from its bottom to
// its top moves the make-up gain by some 16 dB within one block, which no look-ahead can
// follow without a moment of overshoot.
TEST_P(SwitchingTransientTest, AllParametersAtOnceBetweenRandomExtremes) {
    const BatteryBuild& build = GetParam();
    const int fineTune = indexNamed(build, " FineTune ");
    ASSERT_GE(fineTune, 0);
    std::mt19937 random(43);
    std::bernoulli_distribution coin(0.5);
    const auto extremes = [&] {
        std::vector<Setting> setting;
        for (int index : build.processingIndices) setting.push_back({index, coin(random) ? 1.0f : 0.0f});
        setting.push_back({0, 1});
        return setting;
    };
    const auto withFineTuneOf = [fineTune](std::vector<Setting> setting, const std::vector<Setting>& from) {
        for (auto& [index, value] : setting)
            if (index == fineTune)
                for (const auto& [fromIndex, fromValue] : from)
                    if (fromIndex == fineTune) value = fromValue;
        return setting;
    };
    Worst worst;
    const int pairs = scaled(12, 120);
    for (double level : {0.1, 0.5, 1.0}) {
        const Stereo input = steadyNoise(kBefore + kAfter, level, 8);
        for (int pair = 0; pair < pairs; ++pair) {
            const std::vector<Setting> from = extremes();
            checkBothWays(build, from, withFineTuneOf(extremes(), from), input,
                          "pair " + std::to_string(pair) + ", level " + std::to_string(level), worst);
        }
    }
    std::printf("largest overshoot x%.3f (%s)\n", worst.ratio, worst.what.c_str());
}

// Renders `input` in blocks of 512, calling `between` before each block.
template <typename Between>
Stereo renderWithChanges(host::VstPlugin& plugin, const Stereo& input, Between between) {
    Stereo out{std::vector<double>(input.size()), std::vector<double>(input.size())};
    std::vector<float> inL(512), inR(512), outL(512), outR(512);
    for (std::size_t start = 0, block = 0; start + 512 <= input.size(); start += 512, ++block) {
        between(block);
        for (std::size_t i = 0; i < 512; ++i)
            inL[i] = static_cast<float>(input.left[start + i]), inR[i] = static_cast<float>(input.right[start + i]);
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        plugin.process(inputs, outputs, 512);
        for (std::size_t i = 0; i < 512; ++i) out.left[start + i] = outL[i], out.right[start + i] = outR[i];
    }
    return out;
}

// Mode sent again with its current value (hosts repeat automation, presets apply every value)
// leaves the sound untouched; switched for real, it throws no burst over the steady sound of
// either kernel. Loud swells keep full-scale audio in the rings at the moment of the switch.
TEST_P(SwitchingTransientTest, ModeSentAgainOrSwitchedDuringLoudPlaybackThrowsNoBurst) {
    const BatteryBuild& build = GetParam();
    constexpr std::size_t kSwitchBlock = 40;
    for (double level : {0.3, 1.0, 3.0})
        for (float mode : {0.0f, 1.0f}) {
            const Stereo input = noise(512 * 90, level, 17);
            const auto prepared = [&](float withMode) {
                auto plugin = loadBuild(build, 44100, 512);
                for (const auto& [index, value] : build.loudSetting) plugin->setParameter(index, value);
                plugin->setParameter(build.modeIndex, withMode);
                plugin->resume();
                return plugin;
            };
            auto heldPlugin = prepared(mode), otherPlugin = prepared(1 - mode);
            auto resentPlugin = prepared(mode), switchedPlugin = prepared(mode);
            ASSERT_TRUE(heldPlugin && otherPlugin && resentPlugin && switchedPlugin);
            const auto nothing = [](std::size_t) {};
            const Stereo held = renderWithChanges(*heldPlugin, input, nothing);
            const Stereo other = renderWithChanges(*otherPlugin, input, nothing);
            const Stereo resent = renderWithChanges(*resentPlugin, input, [&](std::size_t block) {
                if (block % 5 == 3) resentPlugin->setParameter(build.modeIndex, mode);
            });
            const Stereo switched = renderWithChanges(*switchedPlugin, input, [&](std::size_t block) {
                if (block == kSwitchBlock) switchedPlugin->setParameter(build.modeIndex, 1 - mode);
            });
            const std::string what = "level " + std::to_string(level) + ", mode " + std::to_string(mode);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < held.size(); ++i)
                differing += resent.left[i] != held.left[i] || resent.right[i] != held.right[i];
            EXPECT_EQ(differing, 0u) << what << ": peak " << peakOf(resent, 0, resent.size())
                                     << " with Mode sent again, " << peakOf(held, 0, held.size()) << " without";
            const std::size_t from = 512 * kSwitchBlock;
            const double steady = std::max(peakOf(held, from, held.size()), peakOf(other, from, other.size()));
            const double peak = peakOf(switched, from, switched.size());
            std::printf("%s: steady %.3f, after the switch %.3f\n", what.c_str(), steady, peak);
            EXPECT_LE(peak, build.switchOvershoot * steady) << what;
        }
}

INSTANTIATE_TEST_SUITE_P(Builds, SwitchingTransientTest, ::testing::ValuesIn(batteryBuilds()), buildName);

}  // namespace
