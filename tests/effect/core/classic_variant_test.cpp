// The classic build's differences, on instances built in-process with its description: the
// layout it announces, FAT's empty index, the narrow band ranges, its factory values, files,
// memos and rings. What holds for both builds is tested over both descriptions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/vst/calorvane.h"
#include "platform/settings_store.h"
#include "tests/support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

// Answers only audioMasterVersion, with 2400, and 0 to every other opcode, so an effect can be
// built and run with no real host.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The buffer starts as an empty string, so a getter that writes nothing yields "".
std::string text(Calorvane& effect, void (Calorvane::*get)(VstInt32, char*), int index) {
    char buffer[64] = "";
    (effect.*get)(index, buffer);
    return buffer;
}

// Renders a fixed stereo signal; with Process on and the build's default preset.
std::vector<float> render(Calorvane& effect, int frames) {
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size()), outLeft(left.size()),
        outRight(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(0.8 * std::sin(0.021 * static_cast<double>(i)));
        right[i] = static_cast<float>(0.6 * std::sin(0.034 * static_cast<double>(i)));
    }
    // Blocks of 256 run in order, so the effect's state carries from block to block; the callers
    // pass 4096 frames, sixteen blocks.
    for (int start = 0; start < frames; start += 256) {
        float* inputs[2] = {left.data() + start, right.data() + start};
        float* outputs[2] = {outLeft.data() + start, outRight.data() + start};
        effect.processReplacing(inputs, outputs, 256);
    }
    // The right output is appended after the left, so a single vector comparison checks both
    // channels over 2 * frames samples.
    outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
    return outLeft;
}

// settings is declared before effect, so it is built first and destroyed last, outliving the
// effect in every test.
class ClassicTest : public ::testing::Test {
protected:
    TempSettings settings;
    Calorvane effect{quietHost, model::kClassicVariant};
};

TEST_F(ClassicTest, AnnouncesItsOwnLayout) {
    struct TextCase {
        int index;
        const char* name;
        const char* label;
    };
    // Each row gives the expected name and label for one index; the leading and trailing spaces
    // are part of the expected strings.
    const TextCase cases[] = {
        {0, " Process ", ""},      {15, " LowSat", " dB "},   {18, " LowRel ", " * "},  {22, " MeterType ", ""},
        {23, "-", "-"},            {26, "-", "-"},            {27, "-", " ms "},        {28, " FineTune ", " % "},
        {29, "-", "-"},            {30, "-", "-"},            {31, "-", ""},            {32, " Long ", ""},
        {33, " Auto ", ""},        {34, " Brickwall ", ""},   {35, " MeterScale ", " dB "}, {36, " L R ", ""},
        {37, "-", "-"},            {47, "-", "-"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(text(effect, &Calorvane::getParameterName, c.index), c.name) << c.index;
        EXPECT_EQ(text(effect, &Calorvane::getParameterLabel, c.index), c.label) << c.index;
    }
    EXPECT_EQ(effect.getAeffect()->numParams, 48);
    EXPECT_EQ(text(effect, &Calorvane::getParameterDisplay, 31), "-");
    // Index 31 displays "-" but placeholder index 40 displays nothing at all.
    EXPECT_EQ(text(effect, &Calorvane::getParameterDisplay, 40), "");
    effect.setParameter(40, 0.7f);
    EXPECT_EQ(effect.getParameter(40), 0) << "a placeholder reads 0";
    EXPECT_FLOAT_EQ(effect.preset(0)->getParameter(40), 0.7f) << "but is stored in the program";
    // The moved parameters act: L R at 36 routes, Brickwall at 34 is a switch.
    effect.setParameter(36, 1.0f);
    EXPECT_EQ(text(effect, &Calorvane::getParameterDisplay, 36), " R ");
    EXPECT_EQ(effect.processingValues().leftRight, 1.0f);
    effect.setParameter(34, 0);
    EXPECT_EQ(effect.processingValues().brickwall, 0);
    effect.setParameter(65, 0.1f);  // the stereo selector: mono, both
    // Setting 65 to 0.1 moves both L R at 36 and index 2 to 0 at once.
    EXPECT_EQ(effect.getParameter(36), 0);
    EXPECT_EQ(effect.getParameter(2), 0);
    VstParameterProperties properties{};
    // Only indices with properties return true: 31 reports at most 1, 28 at most 3, and 26 reports
    // none.
    EXPECT_TRUE(effect.getParameterProperties(31, &properties));
    EXPECT_EQ(properties.maxInteger, 1);
    EXPECT_TRUE(effect.getParameterProperties(28, &properties));
    EXPECT_EQ(properties.maxInteger, 3);
    EXPECT_FALSE(effect.getParameterProperties(26, &properties));
}

// other gets 31 set to 1 and effect is left alone; both then render with the same rate and resume,
// and their outputs must match sample for sample with exact float equality.
TEST_F(ClassicTest, IndexThirtyOneHoldsZeroAndChangesNothing) {
    Calorvane other(quietHost, model::kClassicVariant);
    other.setParameter(31, 1.0f);
    EXPECT_EQ(other.getParameter(31), 0);
    EXPECT_EQ(other.preset(0)->getParameter(31), 0) << "the store records the value held";
    EXPECT_EQ(other.processingValues().oversample, 0);
    EXPECT_EQ(other.getParameterValue(31), 0);
    for (Calorvane* instance : {&effect, &other}) {
        instance->setSampleRate(44100);
        instance->resume();
    }
    EXPECT_EQ(render(effect, 4096), render(other, 4096));
}

// Full scale on 15 gives a factor of 2.0 shown as 6.00, zero on 16 gives 0.5 shown as -6.00, and
// full scale on 20 gives a release factor of 4.0.
TEST_F(ClassicTest, NarrowBandRanges) {
    effect.setParameter(15, 1.0f);
    EXPECT_DOUBLE_EQ(effect.processingValues().bandSat[LowBand], 2.0) << "+6 dB, not +12";
    EXPECT_FLOAT_EQ(effect.getParameterValue(15), 2.0f);
    EXPECT_EQ(text(effect, &Calorvane::getParameterDisplay, 15), "6.00");
    effect.setParameter(16, 0.0f);
    EXPECT_DOUBLE_EQ(effect.processingValues().bandSat[MidBand], 0.5);
    EXPECT_EQ(text(effect, &Calorvane::getParameterDisplay, 16), "-6.00");
    effect.setParameter(20, 1.0f);
    EXPECT_DOUBLE_EQ(effect.processingValues().bandRel[HighBand], 4.0);
    EXPECT_EQ(text(effect, &Calorvane::getParameterDisplay, 20), "4.00");
}

// The settings store is shared; the classic build applies it through 49 to 54.
TEST_F(ClassicTest, GlobalSettingsThroughTheirClassicIndices) {
    // Index 53 at full scale gives an over count of 10 and reads back unchanged, while 47 stays a
    // placeholder that reads 0.
    effect.setParameter(53, 1.0f);  // OverIndic
    EXPECT_EQ(effect.processingValues().overCount, 10);
    EXPECT_EQ(effect.getParameter(53), 1.0f);
    EXPECT_EQ(effect.getParameter(47), 0) << "47 is a placeholder here";
}

TEST_F(ClassicTest, FactorySlotsAtTheClassicIndices) {
    for (int slot = 1; slot < kPresetSlotCount; ++slot) {
        const CProgram& program = *effect.preset(slot);
        EXPECT_EQ(program.getParameter(28), 1.0f) << "FineTune, slot " << slot;
        EXPECT_EQ(program.getParameter(34), 1.0f) << "Brickwall, slot " << slot;
        // Everything from 23 up to the stored count is 0, except FineTune at 28 and Brickwall at
        // 34, which hold 1.
        for (int index = 23; index < Param::PresetCount; ++index) {
            if (index != 28 && index != 34) {
                EXPECT_EQ(program.getParameter(index), 0) << index << ", slot " << slot;
            }
        }
        // Slots 8 to 13 keep the main build's release factors, 4 and 0.25.
        const bool tape = slot >= 8 && slot <= 13;
        EXPECT_EQ(program.getParameter(18), tape ? 1.0f : 0.5f) << slot;
        EXPECT_EQ(program.getParameter(20), tape ? 0.0f : 0.5f) << slot;
    }
    Calorvane main(quietHost);
    // Main stores 0.75 and 0.25 for slot 8 where classic stores 1 and 0, yet after selecting the
    // slot both must derive the same band release factors; slot 2 holds 0.5 in both.
    for (const auto& [slot, lowRel, highRel] : {std::tuple{8, 0.75f, 0.25f}, std::tuple{2, 0.5f, 0.5f}}) {
        EXPECT_EQ(main.preset(slot)->getParameter(18), lowRel);
        EXPECT_EQ(main.preset(slot)->getParameter(20), highRel);
        main.selectPreset(slot);
        effect.selectPreset(slot);
        for (std::size_t band = 0; band < BandCount; ++band)
            EXPECT_DOUBLE_EQ(effect.processingValues().bandRel[band], main.processingValues().bandRel[band]) << slot;
    }
    // LowRel at 0.5 is a factor of 1 in both builds.
    EXPECT_DOUBLE_EQ(effect.processingValues().bandRel[LowBand], 1.0);
}

// At 96000 the classic build uses a delay ring of 256 and a detector ring of 128; latency is 255,
// one less than the delay ring.
TEST_F(ClassicTest, RingsAreTheClassicSizes) {
    effect.setSampleRate(96000);
    effect.resume();
    EXPECT_EQ(effect.delayRingSize(), 256);
    EXPECT_EQ(effect.detectorRingSize(), 128);
    EXPECT_EQ(effect.latencySamples(), 255);
    // Sixteen detector rings of 256, four dry and wet rings of 512, two maxima over at most
    // 130 peaks (+131 suffix entries) and two of four lanes each for the bands, and no
    // oversampling delay.
    EXPECT_EQ(effect.ringMemoryBytes(), (16 * 256 + 4 * 512 + (2 + 2 * 4) * (130 + 131)) * sizeof(double));
    Calorvane main(quietHost);
    // The main build, left at its default rate, sums 16384 + 12288 + 10290 = 38962 doubles,
    // against 4096 + 2048 + 2610 = 8754 for the classic one.
    EXPECT_EQ(main.ringMemoryBytes(), (16 * 1024 + 6 * 2048 + (2 + 2 * 4) * (514 + 515)) * sizeof(double));
}

TEST_F(ClassicTest, MemosUseTheClassicIndices) {
    // The stored value is read straight from the settings store as four raw float bytes, so it
    // shows that the memo keeps the quantized 1/3 and not 0.2.
    effect.setParameter(28, 0.2f);  // FineTune, quantized to 1/3
    effect.setParameter(34, 0);     // Brickwall
    effect.storeMemoA();
    const auto stored = platform::SettingsStore("SOFTWARE\\Kytheral\\Calorvane20\\MemoA").readBinary("param 28");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 4u);
    float value = 0;
    std::memcpy(&value, stored->data(), 4);
    EXPECT_NEAR(value, 1.0f / 3, 1e-6);
    EXPECT_TRUE(platform::SettingsStore("SOFTWARE\\Kytheral\\Calorvane20\\MemoA").readBinary("param 47").has_value())
        << "48 values";

    // A fresh instance reads memo A from the same settings store that effect wrote.
    Calorvane other(quietHost, model::kClassicVariant);
    other.recallMemoA();
    EXPECT_NEAR(other.getParameter(28), 1.0f / 3, 1e-6);
    EXPECT_EQ(other.getParameter(34), 0);
}

// Files: a record per announced parameter; the classic build writes -1 for 42 to 47.
struct FileCase {
    const char* name;
    const model::EffectVariant* variant;
    std::size_t presetBytes, bankBytes;
};

class BuildFilesTest : public ::testing::TestWithParam<FileCase> {
protected:
    std::string file(const char* name) const { return (settings.path() / name).string(); }
    TempSettings settings;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector and fails the
// size checks.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_P(BuildFilesTest, PresetAndBankRoundTrip) {
    const FileCase& c = GetParam();
    Calorvane effect(quietHost, *c.variant);
    effect.selectPreset(9);
    effect.setParameter(Param::Drive, 0.77f);
    effect.setParameter(effect.hostIndex(Param::Long), 1.0f);
    effect.setPresetName("Round trip");
    effect.savePreset(file("p.kyt"));
    effect.preset(20)->setParameter(Param::Knee, 0.9f);
    effect.saveBank(file("b.kyb"));
    const auto preset = readBytes(file("p.kyt"));
    ASSERT_EQ(preset.size(), c.presetBytes);
    ASSERT_EQ(readBytes(file("b.kyb")).size(), c.bankBytes);
    // Records are 4-byte floats after a 29-byte header: 197 bytes hold 42 records and 221 hold 48,
    // and any record past the stored parameters must read -1; the banks differ by 744 bytes, 31
    // slots of 24 extra bytes.
    for (std::size_t k = Param::PresetCount; k < (c.presetBytes - 29) / 4; ++k) {
        float value = 0;
        std::memcpy(&value, preset.data() + 29 + 4 * k, 4);
        EXPECT_EQ(value, -1.0f) << k;
    }

    Calorvane other(quietHost, *c.variant);
    other.selectPreset(3);
    // The preset saved from slot 9 lands in the selected slot, 3.
    other.loadPreset(file("p.kyt"));
    for (int k = 0; k < Param::PresetCount; ++k)
        EXPECT_EQ(other.preset(3)->getParameter(k), effect.preset(9)->getParameter(k)) << k;
    EXPECT_FLOAT_EQ(other.getParameter(other.hostIndex(Param::Long)), 1.0f);
    // The bank restores every slot, so slot 20's Knee and slot 9's name come back with it.
    other.loadBank(file("b.kyb"));
    EXPECT_FLOAT_EQ(other.preset(20)->getParameter(Param::Knee), 0.9f);
    EXPECT_STREQ(other.preset(9)->name(), "Round trip");
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildFilesTest,
                         ::testing::Values(FileCase{"Main", &model::kMainVariant, 197, 5957},
                                           FileCase{"Classic", &model::kClassicVariant, 221, 6701}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
