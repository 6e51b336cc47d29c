/*
 * Holds 31 preset slots inside the host-facing effect, filled from the factory table for this
 * build, with slot 0 mirroring the live values and the host shown only that one program.
 * setParameter records each change into the selected slot and slot 0. selectPreset raises
 * applyingPreset so those writes are skipped while it sends a slot's values through
 * setParameterNotifying and copies them into slot 0, then asks the host to refresh. Renaming also
 * writes both slots; setPresetName additionally calls presetNameChanged.
 */
#include "effect/presets/preset_system_effect.h"

#include <cstring>

#include "effect/model/formatters.h"

CPresetSystemEffect::CPresetSystemEffect(audioMasterCallback audioMaster, VstInt32 numPrograms,
                                         const model::EffectVariant& variant)
    : AudioEffectX(audioMaster, numPrograms, variant.numParams), layout(variant) {
    // Each slot is created before loadFactoryPresets writes into it.
    for (auto& program : programs) program = std::make_unique<CProgram>();
    loadFactoryPresets();
}

CPresetSystemEffect::~CPresetSystemEffect() = default;

CProgram* CPresetSystemEffect::preset(int slot) {
    if (slot < 0 || slot >= kPresetSlotCount) return nullptr;
    return programs[static_cast<std::size_t>(slot)].get();
}

void CPresetSystemEffect::loadFactoryPresets() {
    for (int slot = 0; slot < kPresetSlotCount; ++slot) {
        CProgram* program = preset(slot);
        if (program == nullptr) continue;
        program->setName(factoryPresetName(slot));
        const auto values = factoryPresetValues(slot, layout);
        for (int index = 0; index < Param::PresetCount; ++index)
            program->setParameter(index, values[static_cast<std::size_t>(index)]);
    }
}

void CPresetSystemEffect::setPresetName(const char* text) {
    if (text == nullptr) return;
    char name[CProgram::kNameLength + 1];
    // The name is cut to the slot's 24 characters before both slots and presetNameChanged receive
    // it.
    copyText(name, text, CProgram::kNameLength);
    preset(selectedSlot)->setName(name);
    preset(0)->setName(name);
    presetNameChanged(name);
}

void CPresetSystemEffect::setPresetNameFromEditor(const char* text) {
    if (text == nullptr) return;
    // Unlike setPresetName, the text goes straight to the slots, whose setName keeps its first 24
    // characters.
    preset(selectedSlot)->setName(text);
    preset(0)->setName(text);
    updateDisplay();
}

// Slots outside 0..30 are ignored: there is nothing to apply.
void CPresetSystemEffect::selectPreset(int slot) {
    CProgram* source = preset(slot);
    if (source == nullptr) return;
    applyingPreset = true;
    selectedSlot = slot;
    for (int index = 0; index < Param::PresetCount; ++index) {
        const float value = source->getParameter(index);
        // The base setParameter returns at once while applyingPreset is set, so slot 0 is written
        // by the next line instead.
        setParameterNotifying(index, value);
        preset(0)->setParameter(index, source->getParameter(index));
    }
    preset(0)->setName(source->name());
    applyingPreset = false;
    updateDisplay();
}

void CPresetSystemEffect::setParameterNotifying(int index, float value) {
    setParameter(index, value);
    // Without a host callback the value is set but nothing is reported.
    if (audioMaster == nullptr) return;
    callHost(audioMasterBeginEdit, index);
    // The first automate call reports getParameter(index), what the effect holds after
    // setParameter, and the second reports the given value, both between begin-edit and end-edit.
    callHost(audioMasterAutomate, index, 0, nullptr, getParameter(index));
    callHost(audioMasterAutomate, index, 0, nullptr, value);
    callHost(audioMasterEndEdit, index);
}

void CPresetSystemEffect::setParameter(VstInt32 index, float value) {
    if (applyingPreset || index < 0 || index >= Param::PresetCount) return;
    preset(selectedSlot)->setParameter(index, value);
    preset(0)->setParameter(index, value);
}

void CPresetSystemEffect::recordInAllSlots(int index, float value) {
    for (auto& program : programs) program->setParameter(index, value);
}

// A host's program-name buffer holds 24 bytes with the zero, one less than a slot name.
void CPresetSystemEffect::getProgramName(char* name) {
    // The copy is limited to kVstMaxProgNameLen - 1 characters.
    copyText(name, preset(0)->name(), kVstMaxProgNameLen - 1);
}

bool CPresetSystemEffect::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    // Only index 0 is answered, matching getProgram, which always reports program 0.
    if (index != 0) return false;
    getProgramName(text);
    return true;
}
