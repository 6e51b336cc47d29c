// The sound as a host hears it: latency, block independence, mixing, look-ahead and limits.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "effect/dsp/split_filters.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

using Setting = std::pair<int, float>;

// render and sine size everything by the left channel, so both channels must have the same length.
struct Stereo {
    std::vector<double> left, right;
};

// Returns null if loading fails. Settings are written in list order, so a later entry for the same
// index wins, and they are all written before resume.
std::unique_ptr<host::VstPlugin> preparedPlugin(float rate, const std::vector<Setting>& settings,
                                                const host::HostConfig& config = {},
                                                const char* path = CALORVANE_PLUGIN_PATH) {
    auto plugin = loadPlugin(config, path);
    if (plugin == nullptr) return nullptr;
    plugin->setRecording(false);
    plugin->setSampleRate(rate);
    for (const auto& [index, value] : settings) plugin->setParameter(index, value);
    plugin->resume();
    return plugin;
}

// Renders `input` (both channels) through the plug-in in host blocks of `block` frames.
Stereo render(host::VstPlugin& plugin, const Stereo& input, int block, bool useDouble = false) {
    const std::size_t frames = input.left.size();
    Stereo output{std::vector<double>(frames), std::vector<double>(frames)};
    // The float path works on float copies of the input, and its output is copied back into
    // doubles after the loop; the double path reads the double copies and writes straight into the
    // result.
    std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
    std::vector<double> inLD = input.left, inRD = input.right;
    for (std::size_t i = 0; i < frames; ++i) {
        inL[i] = static_cast<float>(input.left[i]);
        inR[i] = static_cast<float>(input.right[i]);
    }
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(block)) {
        // The last block is shorter when frames is not a multiple of block: 20000 frames in blocks
        // of 37 make 540 full blocks and one of 20. block must be positive, because 0 would never
        // advance start.
        const auto count = static_cast<VstInt32>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - start));
        if (useDouble) {
            double* inputs[2] = {inLD.data() + start, inRD.data() + start};
            double* outputs[2] = {output.left.data() + start, output.right.data() + start};
            plugin.processDouble(inputs, outputs, count);
        } else {
            float* inputs[2] = {inL.data() + start, inR.data() + start};
            float* outputs[2] = {outL.data() + start, outR.data() + start};
            plugin.process(inputs, outputs, count);
        }
    }
    if (!useDouble)
        for (std::size_t i = 0; i < frames; ++i) {
            output.left[i] = outL[i];
            output.right[i] = outR[i];
        }
    return output;
}

Stereo sine(std::size_t frames, double rate, double hz, double amplitude) {
    Stereo signal{std::vector<double>(frames), std::vector<double>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        signal.left[i] = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        // The right channel runs at 1.5 times the frequency (660 Hz for a 440 Hz call), so the two
        // channels can be told apart.
        signal.right[i] = amplitude * std::sin(2 * std::numbers::pi * hz * 1.5 * static_cast<double>(i) / rate);
    }
    return signal;
}

Stereo music(std::size_t frames, double amplitude, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    Stereo signal{std::vector<double>(frames), std::vector<double>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        // A noise burst restarts every 11025 frames and falls to 1/e after 2000. It rides on sines
        // of 0.031 and 0.047 radians per sample, about 218 Hz and 330 Hz at 44.1 kHz. Both
        // channels draw from one generator, so the seed fixes the pair.
        const double burst = std::exp(-static_cast<double>(i % 11025) / 2000.0);
        signal.left[i] = amplitude * (0.5 * std::sin(i * 0.031) + 0.5 * burst * noise(random));
        signal.right[i] = amplitude * (0.5 * std::sin(i * 0.047) + 0.5 * burst * noise(random));
    }
    return signal;
}

// Root mean square over the half-open range [from, to).
double rms(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Each instance runs against one entry of kBuilds, and the TempSettings member lives for the whole
// test.
class BuildSignalTest : public ::testing::TestWithParam<Build> {
protected:
    std::unique_ptr<host::VstPlugin> prepared(float rate, const std::vector<Setting>& settings) {
        return preparedPlugin(rate, settings, {}, GetParam().path);
    }
    TempSettings settings;
};

TEST_P(BuildSignalTest, ProcessOffIsAnExactDelayOfTheReportedLatency) {
    for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
        auto plugin = prepared(rate, {{0, 0}});
        ASSERT_NE(plugin, nullptr);
        const int latency = plugin->latency();
        // Picks the build's expected latency by rate: 44100 takes entry 0, 96000 entry 1 and
        // 192000 entry 2.
        const int band = rate < 50000 ? 0 : rate < 100000 ? 1 : 2;
        EXPECT_EQ(latency, GetParam().latency[static_cast<std::size_t>(band)]) << rate;
        Stereo impulse{std::vector<double>(4096), std::vector<double>(4096)};
        // The channels get different positions and signs, so a swap or a mix of them fails the
        // per-sample check.
        impulse.left[10] = 1.0;
        impulse.right[20] = -0.5;
        const Stereo out = render(*plugin, impulse, 512);
        for (std::size_t i = 0; i < out.left.size(); ++i) {
            // Exact but for the 1e-16 anti-denormal offset.
            ASSERT_NEAR(out.left[i], i == 10u + static_cast<std::size_t>(latency) ? 1.0 : 0.0, 1e-15) << rate << " " << i;
            ASSERT_NEAR(out.right[i], i == 20u + static_cast<std::size_t>(latency) ? -0.5 : 0.0, 1e-15) << rate << " " << i;
        }
    }
}

TEST(Signal, OversamplingKeepsTheLatency) {
    TempSettings settings;
    for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
        // Process is off and parameter 26 (FAT in the realtime test) is on. The impulse must still
        // peak at exactly 100 plus the reported latency.
        auto plugin = preparedPlugin(rate, {{0, 0}, {26, 1}});
        ASSERT_NE(plugin, nullptr);
        const int latency = plugin->latency();
        Stereo impulse{std::vector<double>(8192), std::vector<double>(8192)};
        impulse.left[100] = 1.0;
        impulse.right[100] = 1.0;
        const Stereo out = render(*plugin, impulse, 256);
        const auto peak = std::max_element(out.left.begin(), out.left.end(),
                                           [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(peak - out.left.begin(), 100 + latency) << rate;
        // Linear phase: the band-limited impulse is symmetric around its peak.
        const std::size_t centre = static_cast<std::size_t>(peak - out.left.begin());
        for (std::size_t k = 1; k < 60; ++k)
            EXPECT_NEAR(out.left[centre - k], out.left[centre + k], 1e-6) << rate << " " << k;
    }
}

// Three fresh instances with identical settings render in blocks of 1000, 64 and 37. Exact
// equality means any block-dependent rounding fails. The 37-frame render is compared on the left
// channel only.
TEST(Signal, BlockSizeDoesNotChangeTheOutput) {
    TempSettings settings;
    const Stereo input = music(20000, 0.8);
    for (float fat : {0.0f, 1.0f})
        for (float mode : {0.0f, 1.0f}) {
            const std::vector<Setting> setup = {{26, fat}, {1, mode}, {4, 0.7f}};
            auto whole = preparedPlugin(44100, setup);
            auto small = preparedPlugin(44100, setup);
            auto odd = preparedPlugin(44100, setup);
            const Stereo a = render(*whole, input, 1000);
            const Stereo b = render(*small, input, 64);
            const Stereo c = render(*odd, input, 37);
            for (std::size_t i = 0; i < a.left.size(); ++i) {
                ASSERT_EQ(a.left[i], b.left[i]) << i;
                ASSERT_EQ(a.right[i], b.right[i]) << i;
                ASSERT_EQ(a.left[i], c.left[i]) << i;
            }
        }
}

// Two instances with the same drive setting, one fed floats and one fed doubles; only the left
// channels are compared.
TEST(Signal, DoublePrecisionMatchesSinglePrecisionWithinFloatRounding) {
    TempSettings settings;
    const Stereo input = music(8192, 0.5);
    auto single = preparedPlugin(44100, {{4, 0.75f}});
    auto twice = preparedPlugin(44100, {{4, 0.75f}});
    const Stereo a = render(*single, input, 512, false);
    const Stereo b = render(*twice, input, 512, true);
    for (std::size_t i = 0; i < a.left.size(); ++i) ASSERT_NEAR(a.left[i], b.left[i], 1e-5) << i;
}

TEST(Signal, OneConnectedInputFeedsBothChannels) {
    TempSettings settings;
    host::HostConfig config;
    // The host reports the second input as unconnected while render still passes a right buffer
    // carrying the 660 Hz tone. A delayed left input on the right output shows that this buffer
    // was ignored.
    config.inputConnected[1] = false;
    auto plugin = preparedPlugin(44100, {{0, 0}}, config);
    ASSERT_NE(plugin, nullptr);
    Stereo input = sine(4096, 44100, 440, 0.5);
    const Stereo out = render(*plugin, input, 512);
    const auto latency = static_cast<std::size_t>(plugin->latency());
    // The expected value is float-rounded because render feeds the plug-in float copies.
    for (std::size_t i = 0; i + latency < out.right.size(); ++i)
        ASSERT_NEAR(out.right[i + latency], static_cast<float>(input.left[i]), 1e-15);
}

TEST(Signal, HalfMixShowsNoCombFilteringWithOrWithoutOversampling) {
    TempSettings settings;
    for (float fat : {0.0f, 1.0f})
        for (float hz : {1000.0f, 5000.0f, 12000.0f}) {
            auto plugin = preparedPlugin(44100, {{12, 0.5f}, {26, fat}});
            const Stereo input = sine(32768, 44100, hz, 0.1);
            const Stereo out = render(*plugin, input, 512);
            // The level is compared over the second half only and must stay within 0.1 dB of the
            // input. A time offset between the dry and processed paths would make this level
            // depend on frequency, so three frequencies are tried.
            const double ratio = rms(out.left, 16384, 32768) / rms(input.left, 16384, 32768);
            EXPECT_NEAR(20 * std::log10(ratio), 0.0, 0.1) << "FAT " << fat << " at " << hz << " Hz";
        }
}

// The output is the input through the kernel's 15 Hz high-pass, delayed by the latency, from
// sample `settled` on.
void expectHighPassedCopy(host::VstPlugin& plugin, const Stereo& input, std::size_t settled) {
    const Stereo out = render(plugin, input, 512);
    const auto latency = static_cast<std::size_t>(plugin.latency());
    // The reference filter is fed from sample 0, including the samples before settled, so its
    // history matches the plug-in's; only the checks are skipped. Its design is fixed at 44100, so
    // the plug-in must be prepared at that rate.
    DirectFormFilter highPass;
    highPass.designHighPass15(44100);
    for (std::size_t i = 0; i + latency < input.left.size(); ++i) {
        const double expected = highPass.process(input.left[i], 0);
        if (i >= settled) {
            ASSERT_NEAR(out.left[i + latency], expected, 2e-6) << i;
        }
    }
}

TEST_P(BuildSignalTest, NeutralSingleBandPassesAQuietSineUnchanged) {
    auto plugin = prepared(44100, {});
    expectHighPassedCopy(*plugin, sine(16384, 44100, 1000, 0.1), 4096);  // -20 dBFS
}

TEST_P(BuildSignalTest, NeutralThreeBandsReproduceTheInput) {
    // Knee 0, 0 dB gains, every band's Sat at its top, Brickwall off, Mix 100 %.
    const int brickwall = GetParam().brickwall;
    // The Brickwall index comes from the build's table. Only builds whose low band saturates above
    // +6 dB get the louder 0.45 level, and settled 0 checks every sample.
    auto plugin = prepared(44100, {{1, 1}, {15, 1}, {16, 1}, {17, 1}, {brickwall, 0}});
    // The classic bands saturate from +6 dB: a quieter signal stays below their knee.
    expectHighPassedCopy(*plugin, music(16384, GetParam().lowSatTopDecibels > 6 ? 0.45 : 0.2), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildSignalTest, ::testing::ValuesIn(kBuilds), buildName);

struct KernelCase {
    const char* what;
    std::vector<Setting> settings;
};

// Built once on the first call and shared. Each test copies a case's settings and appends its own,
// so the list never changes. The mono cases set parameter 2 to 0 and leave parameter 3 unset.
const std::vector<KernelCase>& processingKernels() {
    static const std::vector<KernelCase> kernels = {
        {"single linked", {{1, 0}, {3, 1}}},
        {"single unlinked", {{1, 0}, {3, 0}}},
        {"multi linked", {{1, 1}, {3, 1}}},
        {"multi unlinked", {{1, 1}, {3, 0}}},
        {"single mono", {{1, 0}, {2, 0}}},
        {"multi mono", {{1, 1}, {2, 0}}},
    };
    return kernels;
}

TEST(Signal, ZeroMixIsTheDelayedInputTimesOutput) {
    TempSettings settings;
    const Stereo input = music(8192, 0.9);
    for (const KernelCase& kernel : processingKernels()) {
        auto setup = kernel.settings;
        setup.push_back({12, 0});       // Mix 0 %
        setup.push_back({14, 0.75f});   // Output +6 dB
        setup.push_back({4, 0.9f});     // plenty of drive, which must not be heard
        setup.push_back({30, 0.5f});    // mono kernels: left processed, right passes
        auto plugin = preparedPlugin(44100, setup);
        const Stereo out = render(*plugin, input, 512);
        const auto latency = static_cast<std::size_t>(plugin->latency());
        // An Output setting of 0.75 gives 4^0.5 = 2, which equals 16^0.75 / 4 in the brickwall
        // test, about +6.02 dB.
        const double gain = std::pow(4.0, 0.5);
        for (std::size_t i = 0; i + latency < input.left.size(); ++i) {
            // The single-band mono kernel's processed channel carries its 15 Hz high-pass.
            if (kernel.what != std::string("single mono")) {
                ASSERT_NEAR(out.left[i + latency], gain * static_cast<float>(input.left[i]), 1e-6) << kernel.what;
            }
            // The right channel is checked for every kernel, the left for all kernels but the
            // single-band mono one.
            ASSERT_NEAR(out.right[i + latency], gain * static_cast<float>(input.right[i]), 1e-6) << kernel.what;
        }
    }
}

TEST(Signal, MonoRoutingLeavesTheOtherChannelUntouched) {
    TempSettings settings;
    const Stereo input = music(8192, 1.5);
    for (float leftRight : {0.5f, 1.0f}) {
        // Full drive and a low setting of parameter 13, the ceiling in the brickwall test, reshape
        // the processed channel strongly, while the other channel must still pass bit for bit at
        // float precision.
        auto plugin = preparedPlugin(44100, {{2, 0}, {30, leftRight}, {4, 1}, {13, 0.2f}});
        const Stereo out = render(*plugin, input, 512);
        const auto latency = static_cast<std::size_t>(plugin->latency());
        // At 0.5, which is below 0.66, the right channel passes and the left is processed; at 1.0
        // the left channel passes.
        const auto& passed = leftRight < 0.66f ? out.right : out.left;
        const auto& source = leftRight < 0.66f ? input.right : input.left;
        for (std::size_t i = 0; i + latency < source.size(); ++i)
            ASSERT_EQ(static_cast<float>(passed[i + latency]), static_cast<float>(source[i])) << leftRight << " " << i;
    }
}

TEST(Signal, LookAheadCatchesASingleFullScaleSample) {
    TempSettings settings;
    // Drive +24 dB makes the idle gain about 16; only the look-ahead keeps the spike near 1.
    auto plugin = preparedPlugin(44100, {{4, 1}, {29, 0}});
    Stereo input{std::vector<double>(8192, 0.0), std::vector<double>(8192, 0.0)};
    input.left[4000] = 1.0;
    input.right[4000] = 1.0;
    const Stereo out = render(*plugin, input, 512);
    const auto latency = static_cast<std::size_t>(plugin->latency());
    // Only one left sample is checked, at 4000 plus the latency; the lower bound of 0.5 fails a
    // spike that was simply removed.
    EXPECT_LT(std::fabs(out.left[4000 + latency]), 1.1);
    EXPECT_GT(std::fabs(out.left[4000 + latency]), 0.5);
}

TEST(Signal, BrickwallBoundsEveryProcessingKernel) {
    TempSettings settings;
    const Stereo input = music(16384, 4.0);  // about +12 dBFS peaks
    for (const KernelCase& kernel : processingKernels())
        for (float ceiling : {0.5f, 0.3f}) {
            auto setup = kernel.settings;
            setup.push_back({13, ceiling});
            setup.push_back({14, 0.6f});
            setup.push_back({4, 0.8f});
            auto plugin = preparedPlugin(44100, setup);
            const Stereo out = render(*plugin, input, 512);
            // Both gains map a setting x to 16^x / 4. Ceiling 0.5 gives 1 and 0.3 about 0.574, and
            // Output 0.6 gives about 1.32, so the upper bounds come to about 1.32 and 0.758.
            const double ceilingGain = std::pow(16.0, ceiling) / 4;
            const double outputGain = std::pow(16.0, 0.6) / 4;
            double peak = 0;
            for (std::size_t i = 0; i < out.left.size(); ++i)
                peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
            // The peak is taken over both channels and every sample, with a relative slack of
            // 1e-6. The lower bound below fails output that the limiter has pushed far under the
            // ceiling.
            EXPECT_LE(peak, ceilingGain * outputGain * (1 + 1e-6)) << kernel.what << " ceiling " << ceiling;
            EXPECT_GT(peak, 0.5 * ceilingGain * outputGain) << kernel.what;
        }
}

}  // namespace
