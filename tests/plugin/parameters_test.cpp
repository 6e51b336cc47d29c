// Parameter names, labels and display texts exactly as a host reads them.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/plugin/plugin_fixture.h"

namespace {

// One host reading: after index is set to value, the exact name, label and display text. The
// padding spaces are part of the expected strings.
struct TextCase {
    int index;
    float value;
    const char* name;
    const char* label;
    const char* display;
};

class ParameterTextTest : public PluginTest {};

// Cases share one instance, so each one inherits the state left behind by the one before.
TEST_F(ParameterTextTest, EveryIndexAtSeveralValues) {
    // The expected texts fix the mappings. Drive is linear over ±24 dB: 0.75 gives (0.75 − 0.5) ×
    // 48 = 12.00. HighFreq is 1000 × 16^value: 0.3 gives 1000 × 2.297 ≈ 2297. FineTune steps to
    // quarters of 12.5, 25, 50 and 100 %, and 12.5 shows as "13".
    const TextCase cases[] = {
        {0, 1, " Process ", "", " On "},
        {0, 0.49f, " Process ", "", " Off "},
        {1, 1, " Mode", "", " MultiBand "},
        {1, 0, " Mode", "", " SingleBnd "},
        {2, 1, " Mono Stereo", "", " Stereo "},
        {2, 0, " Mono Stereo", "", " Mono "},
        {3, 1, " Link", "", " Linked "},
        {3, 0, " Link", "", " Unlinked "},
        {4, 0.5f, " Drive ", " dB ", "0.00"},
        {4, 1, " Drive ", " dB ", "24.00"},
        {4, 0, " Drive ", " dB ", "-24.00"},
        {4, 0.75f, " Drive ", " dB ", "12.00"},
        {5, 0, " Knee ", " % ", "0.0"},
        {5, 0.333f, " Knee ", " % ", "33.3"},
        {6, 1, " Speed ", " % ", "100.0"},
        {7, 0.5f, " Release ", " * ", "1.00"},
        {7, 0, " Release ", " * ", "0.25"},
        {7, 1, " Release ", " * ", "4.00"},
        {8, 0.5f, " HighAdjust ", " dB ", "0.00"},
        {8, 1, " HighAdjust ", " dB ", "12.00"},
        {9, 0, " LowAdjust ", " dB ", "-12.00"},
        {10, 1, " HighFreq ", " Hz ", "16000"},
        {10, 0, " HighFreq ", " Hz ", "1000"},
        {10, 0.5f, " HighFreq ", " Hz ", "4000"},
        {10, 0.3f, " HighFreq ", " Hz ", "2297"},
        {11, 0.5f, " LowFreq ", " Hz ", "100.0"},
        {11, 0, " LowFreq ", " Hz ", "25.0"},
        {11, 1, " LowFreq ", " Hz ", "400.0"},
        {12, 1, " Mix ", " % ", "100.0"},
        {12, 0.5f, " Mix ", " % ", "50.0"},
        {13, 0.5f, " Ceiling ", " dB ", "0.00"},
        {13, 1, " Ceiling ", " dB ", "12.00"},
        {14, 0, " Output ", " dB ", "-12.00"},
        {15, 0.5f, " LowSat", " dB ", "0.00"},
        {16, 1, " MidSat ", " dB ", "12.00"},
        {17, 0, " HighSat ", " dB ", "-12.00"},
        {18, 0.5f, " LowRel ", " * ", "1.00"},
        {19, 0, " MidRel ", " * ", "0.06"},
        {20, 1, " HighRel ", " * ", "16.00"},
        {21, 0, " Meters ", "", " Pre "},
        {21, 0.5f, " Meters ", "", " GainRed "},
        {21, 1, " Meters ", "", " Post "},
        {22, 0, " MeterType ", "", " VU "},
        {22, 1, " MeterType ", "", " PPM "},
        {23, 0.7f, "-", " ms ", "-"},
        {24, 1, " FineTune ", " % ", "100"},
        {24, 0.5f, " FineTune ", " % ", "50"},
        {24, 0.2f, " FineTune ", " % ", "25"},
        {24, 0, " FineTune ", " % ", "13"},
        {25, 0, " MeterScale ", " dB ", "-20..+3"},
        {25, 1, " MeterScale ", " dB ", "-40..+6"},
        {26, 1, " FAT ", "", " FAT "},
        {26, 0, " FAT ", "", " Off "},
        {27, 1, " Long ", "", " Long "},
        {28, 1, " Auto ", "", " Auto "},
        {28, 0, " Auto ", "", " Off "},
        {29, 1, " Brickwall ", "", " BrickWall "},
        {29, 0, " Brickwall ", "", " Off "},
        {30, 0, " L R ", "", " OO-O"},
        {30, 0.5f, " L R ", "", " L "},
        {30, 1, " L R ", "", " R "},
        {31, 0.8f, "-", "-", ""},
        {41, 1, "-", "-", ""},
        {42, 1, "-", "-", ""},
    };
    for (const TextCase& c : cases) {
        plugin->setParameter(c.index, c.value);
        EXPECT_EQ(plugin->parameterName(c.index), c.name) << c.index;
        EXPECT_EQ(plugin->parameterLabel(c.index), c.label) << c.index;
        EXPECT_EQ(plugin->parameterDisplay(c.index), c.display) << c.index << " at " << c.value;
        // The index is put back to 0.5 so the next case starts from mid-range.
        plugin->setParameter(c.index, 0.5f);
        // FineTune returns to full rather than 0.5, because a lower FineTune shrinks the dB ranges
        // the Drive and Adjust cases expect.
        if (c.index == 24) plugin->setParameter(24, 1);
        // L R returns to 0 because a non-zero L R changes what Mono Stereo displays (see the
        // stereo test below).
        if (c.index == 30) plugin->setParameter(30, 0);
    }
}

// 0.2 snaps to the second of four FineTune steps, read back as 1/3. The dB ranges then shrink to a
// quarter: Drive at 1 shows 6.00 instead of 24.00, and HighAdjust at 0 shows −3.00 instead of
// −12.00.
TEST_F(ParameterTextTest, FineTuneScalesTheDecibelRanges) {
    plugin->setParameter(24, 0.2f);
    EXPECT_NEAR(plugin->getParameter(24), 1.0f / 3, 1e-6);
    plugin->setParameter(4, 1);
    EXPECT_EQ(plugin->parameterDisplay(4), "6.00");
    plugin->setParameter(13, 1);
    EXPECT_EQ(plugin->parameterDisplay(13), "6.00");
    plugin->setParameter(8, 0);
    EXPECT_EQ(plugin->parameterDisplay(8), "-3.00");
    // The displays come from the stored normalized values. Raising FineTune again restores the
    // full ranges without the parameters being resent.
    plugin->setParameter(24, 1);
    EXPECT_EQ(plugin->parameterDisplay(4), "24.00") << "the stored Drive value is applied again";
    EXPECT_EQ(plugin->parameterDisplay(13), "12.00");
}

// With L R at 0.5, Mono Stereo in its Stereo position shows " L-R ", so the two indices feed one
// display.
TEST_F(ParameterTextTest, StereoModeAndLeftRightShareTheStereoDisplay) {
    plugin->setParameter(30, 0.5f);
    plugin->setParameter(2, 1);
    EXPECT_EQ(plugin->parameterDisplay(2), " L-R ");
    EXPECT_EQ(plugin->parameterDisplay(30), " L ");

    // Index 57 picks one of four positions, writes Mono Stereo and L R, and reads back the
    // position. For example, 0.3 gives Mono Stereo 0 and L R 0.5, and reads back 0.333.
    const std::tuple<float, float, float, float> cases[] = {
        // StereoMode, Mono Stereo, L R, position read back
        {0.1f, 0, 0, 0}, {0.3f, 0, 0.5f, 0.333f}, {0.6f, 0, 1, 0.667f}, {0.9f, 1, 0, 1}};
    for (const auto& [mode, monoStereo, leftRight, position] : cases) {
        plugin->setParameter(57, mode);
        EXPECT_FLOAT_EQ(plugin->getParameter(2), monoStereo) << mode;
        EXPECT_FLOAT_EQ(plugin->getParameter(30), leftRight) << mode;
        EXPECT_FLOAT_EQ(plugin->getParameter(57), position) << mode;
    }
}

// Small values are raised to 0.125 (0.1 becomes 0.125), lower ones become 0 (0.05 becomes 0), and
// 0.9 is kept unchanged.
TEST_F(ParameterTextTest, MeterDelayIsRaisedOrAutomatic) {
    plugin->setParameter(23, 0.1f);
    EXPECT_FLOAT_EQ(plugin->getParameter(23), 0.125f);
    plugin->setParameter(23, 0.05f);
    EXPECT_FLOAT_EQ(plugin->getParameter(23), 0.0f);
    plugin->setParameter(23, 0.9f);
    EXPECT_FLOAT_EQ(plugin->getParameter(23), 0.9f);
}

// Spare and out-of-range indices, including −1 and 100, keep nothing that getParameter returns.
TEST_F(ParameterTextTest, SparesAndUnknownIndicesReadZero) {
    for (int index : {31, 35, 41, 42, 49, 56, 58, 100, -1}) {
        plugin->setParameter(index, 0.7f);
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
    }
}

// Every index from −2 to 59 is hit with NaN, both infinities, a huge value, a negative value and
// −0.
TEST_F(ParameterTextTest, UntrustedIndicesAndValuesStayInsideTheTexts) {
    const int indices[] = {-1, 42, 43, 48, 57, 1000, std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max()};
    const float values[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f, -5.0f, -0.0f};
    for (int index = -2; index < 60; ++index)
        for (float value : values) {
            plugin->setParameter(index, value);
            for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
                char text[64];
                // The buffer is prefilled with 'x' so that any byte written past the terminating
                // zero shows up.
                std::memset(text, 'x', sizeof text);
                plugin->dispatch(opcode, index, 0, text);
                const std::size_t length = strnlen(text, sizeof text);
                // The limits are 12 for names, 9 for labels and 11 for displays. The longest texts
                // above are " HighAdjust " at 12 and " MultiBand " at 11.
                const std::size_t limit = opcode == effGetParamName ? 12 : opcode == effGetParamLabel ? 9 : 11;
                EXPECT_LE(length, limit) << index << " " << opcode;
                // text[length + 1] is the byte after the terminator, and it stays 'x' only if
                // nothing was written past the zero.
                EXPECT_EQ(text[length + 1], 'x') << "nothing written past the zero";
            }
            EXPECT_TRUE(std::isfinite(plugin->getParameter(index))) << index;
        }
    // For these extreme indices, including INT_MIN and INT_MAX, only completion is required; the
    // results go unchecked.
    for (int index : indices) {
        char text[64];
        plugin->dispatch(effGetParamDisplay, index, 0, text);
        plugin->getParameter(index);
    }
}

// NaN and +infinity are dropped, leaving Drive at 12.00, while 1e30 and −5 clamp to the ends.
// After −5 the stored value reads back exactly 0.
TEST_F(ParameterTextTest, NonFiniteValuesAreIgnoredAndOutOfRangeValuesClamped) {
    plugin->setParameter(4, 0.75f);
    plugin->setParameter(4, std::nanf(""));
    EXPECT_EQ(plugin->parameterDisplay(4), "12.00");
    plugin->setParameter(4, std::numeric_limits<float>::infinity());
    EXPECT_EQ(plugin->parameterDisplay(4), "12.00");
    plugin->setParameter(4, 1e30f);
    EXPECT_EQ(plugin->parameterDisplay(4), "24.00");
    plugin->setParameter(4, -5);
    EXPECT_EQ(plugin->parameterDisplay(4), "-24.00");
    EXPECT_EQ(plugin->getParameter(4), 0.0f);
}

TEST_F(ParameterTextTest, PropertiesForSwitchesAndSteps) {
    struct PropertyCase {
        int index;
        VstIntPtr result;
        VstInt32 flags;
        VstInt32 maximum;
    };
    // Switches answer 1 with flags 11 and a maximum of 1. Meters and FineTune answer flags 10 with
    // maxima 2 and 3. Drive, L R, −1 and 57 answer 0 and leave the structure untouched.
    const PropertyCase cases[] = {
        {0, 1, 11, 1},  {1, 1, 11, 1},  {2, 1, 11, 1},  {3, 1, 11, 1},  {22, 1, 11, 1},
        {25, 1, 11, 1}, {26, 1, 11, 1}, {27, 1, 11, 1}, {28, 1, 11, 1}, {29, 1, 11, 1},
        {21, 1, 10, 2}, {24, 1, 10, 3}, {4, 0, 99, 99}, {30, 0, 99, 99}, {-1, 0, 99, 99},
        {57, 0, 99, 99},
    };
    for (const PropertyCase& c : cases) {
        VstParameterProperties properties{};
        // The 99 sentinels reveal whether the plug-in wrote the fields at all.
        properties.flags = 99;
        properties.maxInteger = 99;
        EXPECT_EQ(plugin->dispatch(effGetParameterProperties, c.index, 0, &properties), c.result)
            << c.index;
        EXPECT_EQ(properties.flags, c.flags) << c.index;
        EXPECT_EQ(properties.maxInteger, c.maximum) << c.index;
        // The integer range and step are checked only when properties were reported.
        if (c.result == 1) {
            EXPECT_EQ(properties.minInteger, 0);
            EXPECT_EQ(properties.stepInteger, 1);
            EXPECT_EQ(properties.largeStepInteger, 1);
        }
    }
}

}  // namespace

namespace {

class BuildTextTest : public BuildTest {};

// The parameters that move between the builds answer with the same texts at their own indices;
// the band ranges are the build's.
TEST_P(BuildTextTest, MovedParametersKeepTheirTexts) {
    const Build& build = GetParam();
    // Each build keeps these parameters at its own index (Main 27/29/25/30/24, Classic
    // 32/34/35/36/28), yet both must name them alike. LowSat stays at index 15 in both builds.
    const std::pair<int, const char*> names[] = {
        {build.longRelease, " Long "}, {build.brickwall, " Brickwall "}, {build.meterScale, " MeterScale "},
        {build.leftRight, " L R "},    {build.fineTune, " FineTune "},   {15, " LowSat"},
    };
    for (const auto& [index, name] : names) EXPECT_EQ(plugin->parameterName(index), name) << index;
    plugin->setParameter(build.leftRight, 1.0f);
    EXPECT_EQ(plugin->parameterDisplay(build.leftRight), " R ");
    plugin->setParameter(build.fineTune, 0.2f);
    EXPECT_NEAR(plugin->getParameter(build.fineTune), 1.0f / 3, 1e-6);
    plugin->setParameter(4, 0);
    // FineTune is still on its second step, so Drive at 0 is −24 / 4 = −6.00 dB in both builds.
    EXPECT_EQ(plugin->parameterDisplay(4), "-6.00") << "Drive at 0 under FineTune 25 %";
    plugin->setParameter(15, 1.0f);
    char top[16];
    // LowSat's top is 12 dB in Main and 6 dB in Classic, formatted with two decimals like the host
    // text.
    std::snprintf(top, sizeof top, "%.2f", static_cast<double>(build.lowSatTopDecibels));
    EXPECT_EQ(plugin->parameterDisplay(15), top);
    // FAT: a switch in the main build; the classic build's index holds 0 and shows "-".
    plugin->setParameter(build.fat, 1.0f);
    // Only the 42-parameter build has FAT; the Classic build's index 31 ignores the 1.0 and keeps
    // 0.
    const bool oversampling = build.numParams == 42;
    EXPECT_EQ(plugin->getParameter(build.fat), oversampling ? 1.0f : 0.0f);
    EXPECT_EQ(plugin->parameterName(build.fat), oversampling ? " FAT " : "-");
    EXPECT_EQ(plugin->parameterDisplay(build.fat), oversampling ? " FAT " : "-");
    // The last announced index (41 in Main, 47 in Classic) must be a spare.
    EXPECT_EQ(plugin->parameterName(build.numParams - 1), "-") << "the last announced index is a spare";
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildTextTest, ::testing::ValuesIn(kBuilds), buildName);

}  // namespace
