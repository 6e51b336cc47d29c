// The A memory as another instance or a damaged disk left it: any key text is recalled without
// a crash, and every value the preset store then holds is a finite number in [0, 1].
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "effect/model/variant.h"
#include "effect/presets/preset_store.h"
#include "platform/settings_store.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Applies what a recall asks for the way an effect does: the values go into the slots.
class RecordingTarget : public PresetTarget {
public:
    explicit RecordingTarget(PresetStore& presets) : presets(presets) {}
    void applyPresetValue(int index, float value) override { presets.record(index, value); }
    void applyMemoValue(int index, float value) override {
        check(std::isfinite(value) && value >= 0 && value <= 1);
        presets.record(index, value);
    }
    float currentValue(int index) override { return presets.preset(0)->getParameter(index); }
    void selectPreset(int slot) override { presets.select(slot, *this); }
    void setPresetName(const char* name) override { presets.rename(name); }
    void presetNameChanged(const char*) override {}
    void presetSlotRenamed(int, const char*) override {}
    void presetsChanged() override {}

private:
    PresetStore& presets;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One store for the run, back to the factory set before each input.
    static PresetStore presets(model::kMainVariant);
    static RecordingTarget target(presets);
    presets.loadFactoryPresets();
    presets.applyMemo(
        platform::SettingsStore::parse(std::string_view(reinterpret_cast<const char*>(data), size)),
        target);
    // The recall writes the selected slot and slot 0: both must hold only usable values.
    for (const int slot : {0, presets.selectedSlot()})
        for (int index = 0; index < Param::PresetCount; ++index) {
            const float value = presets.preset(slot)->getParameter(index);
            check(value >= 0 && value <= 1);
        }
    check(std::strlen(presets.preset(0)->name()) <= CProgram::kNameLength);
    return 0;
}
