// The 31 preset slots, the factory set, preset and bank files and the A/B memories, for any
// plug-in format and for the tools. Slot 0 is the working copy that always holds the live
// values. What a selection, a file or a memo changes in the effect goes through a PresetTarget.
//
// Threads: record and select may run on any thread while audio runs (the slots' fields are
// relaxed atomics); files and memos do I/O and run on the user-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "effect/model/variant.h"
#include "effect/presets/factory_presets.h"
#include "effect/presets/preset_file_format.h"
#include "effect/presets/preset_target.h"
#include "effect/presets/program.h"
#include "platform/settings_store.h"

class PresetStore {
public:
    // The build's description gives the values per file record and where the factory values go.
    explicit PresetStore(const model::EffectVariant& variant);
    ~PresetStore();
    PresetStore(const PresetStore&) = delete;
    PresetStore& operator=(const PresetStore&) = delete;

    const model::EffectVariant& description() const { return variant; }
    // Slot access; null outside 0..30.
    CProgram* preset(int slot);
    int selectedSlot() const { return selected.load(); }
    bool isApplyingPreset() const { return applying.load(); }

    // Every slot from the factory table, with this build's values.
    void loadFactoryPresets();
    // A value in the selected slot and slot 0 (not while a preset is being applied).
    void record(int index, float value);
    // A value in all 31 slots (global parameters).
    void recordInAllSlots(int index, float value);
    // Copies slot `slot` into slot 0 and applies its 42 values to the target, then tells it the
    // presets changed. Slots outside 0..30 are ignored.
    void select(int slot, PresetTarget& target);
    // The name of the selected slot and of slot 0 (first 24 characters); the copy stored.
    CProgram::Name rename(const char* text);

    // Files (user-interface thread; file I/O). A refused file leaves the slots and the effect
    // untouched and shows one message; a failed save shows one too.
    void loadBank(const std::string& path, PresetTarget& target);
    void saveBank(const std::string& path);
    void loadPreset(const std::string& path, PresetTarget& target);
    void savePreset(const std::string& path) { savePreset(path, selectedSlot()); }
    void savePreset(const std::string& path, int slot);
    // One value per announced parameter in every record this build writes.
    preset_file::FileLayout fileLayout() const { return {variant.numParams}; }

    // The two machine-wide memories "MemoA" and "MemoB" (settings-store I/O).
    void storeMemo(const char* memory, PresetTarget& target);
    void recallMemo(const char* memory, PresetTarget& target);
    // What recalling does with the values read from a memory's key.
    void applyMemo(const platform::SettingValues& values, PresetTarget& target);

private:
    const model::EffectVariant& variant;
    std::array<std::unique_ptr<CProgram>, kPresetSlotCount> programs;
    // Written by select on any thread.
    std::atomic<int> selected{0};
    std::atomic<bool> applying{false};
};
