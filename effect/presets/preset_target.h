// What selecting a preset, loading a file or recalling a memo acts on: the effect as one plug-in
// format presents it. The preset store decides what changes; the target applies it and tells
// whoever must hear of it (a host's automation, an editor, a display refresh).
#pragma once

class PresetTarget {
public:
    virtual ~PresetTarget() = default;
    // One value of a preset being selected (the store records nothing meanwhile).
    virtual void applyPresetValue(int index, float value) = 0;
    // One value recalled from a memo, already clamped to 0..1.
    virtual void applyMemoValue(int index, float value) = 0;
    // The value the effect holds now, for a memo to store.
    virtual float currentValue(int index) = 0;
    virtual void selectPreset(int slot) = 0;
    // Renames the selected slot (a memo carries its name).
    virtual void setPresetName(const char* name) = 0;
    // The selected slot's name changed.
    virtual void presetNameChanged(const char* name) = 0;
    // Loading a bank renamed a slot, so a preset menu can follow.
    virtual void presetSlotRenamed(int slot, const char* name) = 0;
    // Everything a host shows of the presets may have changed.
    virtual void presetsChanged() = 0;
};
