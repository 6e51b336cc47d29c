// The effect core and the preset store on their own, as another plug-in format or a tool uses
// them: no VST class, no editor, no settings store unless asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effect/core/calorvane_core.h"
#include "effect/presets/preset_store.h"
#include "tests/support/temp_settings.h"

namespace {

// What the core and the store tell their face, in order.
class Recorder : public CoreObserver, public PresetTarget {
public:
    explicit Recorder(PresetStore& presets) : presets(presets) {}
    void parameterChanged(int index, float value) override {
        events.push_back("set " + std::to_string(index) + "=" + std::to_string(value));
    }
    void latencyChanged() override { events.emplace_back("latency"); }
    void metersReset() override { events.emplace_back("meters"); }

    void applyPresetValue(int index, float value) override {
        applied.push_back(index);
        // A value set while the preset is applied must not land in any slot.
        presets.record(index, 1 - value);
    }
    void applyMemoValue(int, float) override {}
    float currentValue(int) override { return 0; }
    void selectPreset(int slot) override { presets.select(slot, *this); }
    void setPresetName(const char* name) override { presets.rename(name); }
    void presetNameChanged(const char*) override {}
    void presetSlotRenamed(int, const char*) override {}
    void presetsChanged() override { events.emplace_back("presets changed"); }

    PresetStore& presets;
    std::vector<std::string> events;
    std::vector<int> applied;
};

TEST(CalorvaneCore, SetsRecordsAndReportsWithoutTouchingTheSettings) {
    TempSettings settings;
    {
        PresetStore presets(model::kClassicVariant);
        CalorvaneCore core(model::kClassicVariant, presets);
        Recorder recorder(presets);
        core.setObserver(&recorder);

        const float factoryDrive = presets.preset(5)->getParameter(Param::Drive);
        core.setParameter(core.hostIndex(Param::FineTune), 1);
        core.setParameter(Param::Drive, 0.75f);
        EXPECT_FLOAT_EQ(presets.preset(0)->getParameter(Param::Drive), 0.75f) << "slot 0 holds the live value";
        EXPECT_FLOAT_EQ(presets.preset(5)->getParameter(Param::Drive), factoryDrive) << "other slots keep theirs";
        char text[32] = "";
        core.parameterDisplay(Param::Drive, text);
        EXPECT_STREQ(text, "12.00");
        EXPECT_STREQ(core.parameterName(Param::Drive), " Drive ");

        // The classic build keeps FAT's index, holds 0 there and shows nothing of it; a global
        // parameter goes into every slot.
        const int fat = core.hostIndex(Param::FAT);
        core.setParameter(fat, 1);
        EXPECT_EQ(core.getParameter(fat), 0.0f);
        EXPECT_STREQ(core.parameterName(fat), "-");
        core.setParameter(Param::Process, 0);
        for (int slot = 0; slot < kPresetSlotCount; ++slot)
            EXPECT_EQ(presets.preset(slot)->getParameter(Param::Process), 0.0f) << slot;

        recorder.events.clear();
        core.setSampleRate(96000);
        core.stop();
        core.prepare();
        EXPECT_EQ(core.latencySamples(), 255);
        const std::vector<std::string> expected = {"set 54=0.500000", "meters", "latency"};
        EXPECT_EQ(recorder.events, expected) << "stop applies the knob mode again, then the notices";
        core.setObserver(nullptr);
    }
    EXPECT_TRUE(std::filesystem::is_empty(settings.path())) << "the core alone never writes the settings";
}

TEST(PresetStore, SelectingAppliesEveryValueInOrderAndRecordsNothingMeanwhile) {
    PresetStore presets(model::kMainVariant);
    Recorder recorder(presets);
    const std::string name(presets.preset(8)->name());
    presets.select(8, recorder);

    ASSERT_EQ(recorder.applied.size(), static_cast<std::size_t>(Param::PresetCount));
    for (int index = 0; index < Param::PresetCount; ++index) {
        EXPECT_EQ(recorder.applied[static_cast<std::size_t>(index)], index);
        EXPECT_EQ(presets.preset(0)->getParameter(index), presets.preset(8)->getParameter(index)) << index;
    }
    EXPECT_EQ(std::string(presets.preset(0)->name()), name);
    EXPECT_EQ(presets.selectedSlot(), 8);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"presets changed"});

    // After the selection, changes land in the selected slot and slot 0 again.
    presets.record(Param::Knee, 0.25f);
    EXPECT_EQ(presets.preset(8)->getParameter(Param::Knee), 0.25f);
    EXPECT_EQ(presets.preset(0)->getParameter(Param::Knee), 0.25f);
}

}  // namespace
