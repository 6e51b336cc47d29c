// The VST face of the preset store: the host sees a single program named after slot 0, and
// selecting a preset reports every value to the host as automation. The slots, files and
// memories themselves are the format-neutral PresetStore's.
#pragma once

#include <string>

#include "effect/model/variant.h"
#include "effect/presets/preset_store.h"
#include "vst/audio_effect_x.h"

class CPresetSystemEffect : public AudioEffectX, private PresetTarget {
public:
    // The build's description gives the parameter count and where the factory values go.
    CPresetSystemEffect(audioMasterCallback audioMaster, VstInt32 numPrograms,
                        const model::EffectVariant& variant);
    ~CPresetSystemEffect() override;

    virtual int getPresetIndex();
    // Name of the selected slot and of slot 0 (first 24 characters); an editor shows it.
    virtual void setPresetName(const char* text);
    // The same, then asks the host to refresh its display.
    virtual void setPresetNameFromEditor(const char* text);
    // Copies slot `slot` into slot 0 and applies its 42 values through setParameterNotifying.
    virtual void selectPreset(int slot);
    // setParameter, then begin-edit, two automate calls (held value, given value), end-edit.
    virtual void setParameterNotifying(int index, float value);
    virtual void loadFactoryPresets();
    // The two machine-wide memories (user-interface thread; settings-store I/O).
    virtual void storeMemoA();
    virtual void storeMemoB();
    virtual void recallMemoA();
    virtual void recallMemoB();

    // Preset and bank files (user-interface thread; file I/O). Refused files leave the store
    // and the parameters untouched and show one message; a failed save shows one too.
    void loadBank(const std::string& path);
    void saveBank(const std::string& path);
    void loadPreset(const std::string& path);
    void savePreset(const std::string& path);
    preset_file::FileLayout fileLayout() const { return presets.fileLayout(); }

    // Records a value in the selected slot and slot 0 (not while a preset is being applied).
    void setParameter(VstInt32 index, float value) override;

    VstInt32 getProgram() override { return 0; }
    void setProgram(VstInt32 /*program*/) override {}
    void setProgramName(char* name) override { setPresetName(name); }
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool setProcessPrecision(VstInt32 /*precision*/) override { return true; }

    // What this build is: its layout, ranges, core and editor art.
    const model::EffectVariant& description() const { return presets.description(); }

    // Slot access for the editor and tests; null outside 0..30.
    CProgram* preset(int slot) { return presets.preset(slot); }
    bool isApplyingPreset() const { return presets.isApplyingPreset(); }

protected:
    // Called when the selected slot's name changed through setPresetName or a file.
    void presetNameChanged(const char* /*name*/) override {}
    // Called when loading a bank renamed slot `slot`, so a preset menu can follow.
    void presetSlotRenamed(int /*slot*/, const char* /*name*/) override {}
    // What recallMemo does with the values it read from the memory's key.
    void applyMemo(const platform::SettingValues& values) { presets.applyMemo(values, *this); }

    PresetStore presets;

private:
    // The store's requests, answered the way a VST host expects them.
    void applyPresetValue(int index, float value) override { setParameterNotifying(index, value); }
    void applyMemoValue(int index, float value) override { setParameterAutomated(index, value); }
    float currentValue(int index) override { return getParameter(index); }
    void presetsChanged() override { updateDisplay(); }
};
