/*
 * Forwards the VST preset and program calls to the PresetStore, passing the effect itself as the
 * store's target so that applied values come back through setParameterNotifying or
 * setParameterAutomated. The host sees one program, slot 0, whose name is cut to fit its buffer.
 */
#include "effect/vst/preset_system_effect.h"

#include "effect/model/formatters.h"

CPresetSystemEffect::CPresetSystemEffect(audioMasterCallback audioMaster, VstInt32 numPrograms,
                                         const model::EffectVariant& variant)
    : AudioEffectX(audioMaster, numPrograms, variant.numParams), presets(variant) {}

CPresetSystemEffect::~CPresetSystemEffect() = default;

// Out of line, so code that reaches the effect through its vtable (hosts' tests, the adapter's
// probes) never needs the store's symbols.
int CPresetSystemEffect::getPresetIndex() { return presets.selectedSlot(); }
// The store applies each of the slot's values through applyPresetValue, so every one reaches the
// host as automation.
void CPresetSystemEffect::selectPreset(int slot) { presets.select(slot, *this); }
void CPresetSystemEffect::loadFactoryPresets() { presets.loadFactoryPresets(); }
// The text picks which of the two memories the store writes or reads.
void CPresetSystemEffect::storeMemoA() { presets.storeMemo("MemoA", *this); }
void CPresetSystemEffect::storeMemoB() { presets.storeMemo("MemoB", *this); }
void CPresetSystemEffect::recallMemoA() { presets.recallMemo("MemoA", *this); }
void CPresetSystemEffect::recallMemoB() { presets.recallMemo("MemoB", *this); }
void CPresetSystemEffect::loadBank(const std::string& path) { presets.loadBank(path, *this); }
void CPresetSystemEffect::saveBank(const std::string& path) { presets.saveBank(path); }
void CPresetSystemEffect::loadPreset(const std::string& path) { presets.loadPreset(path, *this); }
void CPresetSystemEffect::savePreset(const std::string& path) { presets.savePreset(path); }
void CPresetSystemEffect::setParameter(VstInt32 index, float value) {
    presets.record(index, value);
}

void CPresetSystemEffect::setPresetName(const char* text) {
    if (text == nullptr) return;
    // rename returns the name it stored, and that name is what presetNameChanged passes on.
    presetNameChanged(presets.rename(text));
}

void CPresetSystemEffect::setPresetNameFromEditor(const char* text) {
    if (text == nullptr) return;
    // Unlike setPresetName, no presetNameChanged notice goes out; the host is asked to redraw
    // instead.
    presets.rename(text);
    updateDisplay();
}

void CPresetSystemEffect::setParameterNotifying(int index, float value) {
    // setParameter is virtual, so a derived effect's override is the one that applies the value.
    setParameter(index, value);
    // With no host callback the value is still applied, but nothing is reported.
    if (audioMaster == nullptr) return;
    callHost(audioMasterBeginEdit, index);
    // Read after setParameter, so it carries the value the effect holds now; the next call carries
    // the value as given.
    callHost(audioMasterAutomate, index, 0, nullptr, getParameter(index));
    callHost(audioMasterAutomate, index, 0, nullptr, value);
    callHost(audioMasterEndEdit, index);
}

// A host's program-name buffer holds 24 bytes with the zero, one less than a slot name.
void CPresetSystemEffect::getProgramName(char* name) {
    copyText(name, preset(0)->name(), kVstMaxProgNameLen - 1);
}

bool CPresetSystemEffect::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    // Only index 0 exists, because the host sees a single program; the category is ignored.
    if (index != 0) return false;
    getProgramName(text);
    return true;
}
