/*
 * Implements the editor's controller by forwarding each request to one Calorvane held by
 * reference, so that effect has to stay alive as long as the controller. Preset requests go to the
 * preset side, parameter requests to the VST parameter entries, and meters and knob mode straight
 * to the core. connect registers the editor's link, which the effect then feeds with the core's
 * notices.
 */
#include "effect/vst/vst_editor_controller.h"

#include "effect/vst/calorvane.h"

const model::EffectVariant& VstEditorController::description() const {
    return effect.description();
}
int VstEditorController::presetIndex() { return effect.getPresetIndex(); }
CProgram::Name VstEditorController::presetName(int slot) {
    const CProgram* program = effect.preset(slot);
    // A slot outside the store's range gives a null program, so an empty name comes back.
    return program != nullptr ? program->name() : CProgram::Name{};
}
void VstEditorController::selectPreset(int slot) { effect.selectPreset(slot); }
// This goes through setPresetNameFromEditor, so the host is asked to refresh and no
// presetNameChanged notice goes out.
void VstEditorController::renamePreset(const char* name) { effect.setPresetNameFromEditor(name); }
void VstEditorController::loadBank(const std::string& path) { effect.loadBank(path); }
void VstEditorController::saveBank(const std::string& path) { effect.saveBank(path); }
void VstEditorController::loadPreset(const std::string& path) { effect.loadPreset(path); }
void VstEditorController::savePreset(const std::string& path) { effect.savePreset(path); }
void VstEditorController::storeMemoA() { effect.storeMemoA(); }
void VstEditorController::storeMemoB() { effect.storeMemoB(); }
void VstEditorController::recallMemoA() { effect.recallMemoA(); }
void VstEditorController::recallMemoB() { effect.recallMemoB(); }

float VstEditorController::parameter(int index) { return effect.getParameter(index); }
float VstEditorController::parameterValue(int index) { return effect.getParameterValue(index); }
void VstEditorController::parameterDisplay(int index, char* text) {
    effect.getParameterDisplay(index, text);
}
void VstEditorController::setParameter(int index, float value) {
    // This only changes the value; setParameterAutomated below also reports the change to the host
    // as automation.
    effect.setParameter(index, value);
}
void VstEditorController::setParameterAutomated(int index, float value) {
    effect.setParameterAutomated(index, value);
}
// beginEdit and endEdit bracket a user gesture for the host's automation.
void VstEditorController::beginEdit(int index) { effect.beginEdit(index); }
void VstEditorController::endEdit(int index) { effect.endEdit(index); }
float VstEditorController::latencySamples() { return effect.latencySamples(); }
float VstEditorController::latencyMs() { return effect.latencyMs(); }
MeterFields& VstEditorController::meters() { return effect.effectCore().meters(); }
bool VstEditorController::takeKnobModeChanged() {
    return effect.effectCore().takeKnobModeChanged();
}
float VstEditorController::knobMode() { return effect.effectCore().knobMode(); }
void VstEditorController::windowResized(int width, int height) {
    // Asks the host to resize its window to the editor's new size; the host's answer is dropped.
    effect.callHost(audioMasterSizeWindow, width, height);
}
// A null link unregisters the editor.
void VstEditorController::connect(CalorvaneEditorLink* link) { effect.setEditorLink(link); }
