/*
 * Tests the main variant's mapping between host indices and parameters, and its latency for each
 * sample-rate band. Host indices that carry a parameter map to themselves, and the rest map to
 * kPlaceholder. hostIndexOf gives the reverse lookup. latencySamples adds to the oversampler
 * latency an amount chosen by the sample rate.
 */
#include "effect/model/variant.h"

#include <gtest/gtest.h>

namespace {

using model::kMainVariant;
using model::kPlaceholder;

// Indices up to LR, VuIntegr through KnobMode, and StereoMode are meaningful; every other index up
// to kMaxIndexCount is a placeholder.
TEST(MainVariant, HostIndicesCarryTheirParametersAndSparesArePlaceholders) {
    for (int index = 0; index < model::kMaxIndexCount; ++index) {
        const bool meaningful = index <= Param::LR ||
                                (index >= Param::VuIntegr && index <= Param::KnobMode) ||
                                index == Param::StereoMode;
        EXPECT_EQ(model::parameterAt(kMainVariant, index), meaningful ? index : kPlaceholder) << index;
    }
    // Both ends just outside the index range give kPlaceholder rather than failing.
    EXPECT_EQ(model::parameterAt(kMainVariant, -1), kPlaceholder);
    EXPECT_EQ(model::parameterAt(kMainVariant, model::kMaxIndexCount), kPlaceholder);
    // Because meaningful indices map to themselves, these checks also fix the host index of FAT at
    // 26 and KnobMode at 48.
    EXPECT_EQ(model::hostIndexOf(kMainVariant, Param::FAT), 26);
    EXPECT_EQ(model::hostIndexOf(kMainVariant, Param::KnobMode), 48);
    EXPECT_EQ(model::hostIndexOf(kMainVariant, kMainVariant.stereoSelectorIndex), 57);
}

TEST(MainVariant, LatencyFollowsTheRateBands) {
    constexpr int kOversamplerLatency = 126;
    const struct {
        double rate;
        int latency;
    } cases[] = {{44100, 639}, {49999, 639}, {50000, 1151}, {96000, 1151}, {100000, 2175}, {192000, 2175}};
    for (const auto& c : cases)
        EXPECT_EQ(model::latencySamples(kMainVariant.core, kOversamplerLatency, c.rate), c.latency) << c.rate;
}

}  // namespace
