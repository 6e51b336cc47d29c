// The editor's controller over the VST face: every request goes through Calorvane's virtual
// operations, so the host hears exactly what it heard when the editor called them itself
// (automation, edit brackets, display updates, window sizes).
#pragma once

#include "effect/editor/editor_controller.h"

class Calorvane;

class VstEditorController : public CalorvaneEditorController {
public:
    explicit VstEditorController(Calorvane& effect) : effect(effect) {}

    const model::EffectVariant& description() const override;
    int presetIndex() override;
    CProgram::Name presetName(int slot) override;
    void selectPreset(int slot) override;
    void renamePreset(const char* name) override;
    void loadBank(const std::string& path) override;
    void saveBank(const std::string& path) override;
    void loadPreset(const std::string& path) override;
    void savePreset(const std::string& path) override;
    void storeMemoA() override;
    void storeMemoB() override;
    void recallMemoA() override;
    void recallMemoB() override;

    float parameter(int index) override;
    float parameterValue(int index) override;
    void parameterDisplay(int index, char* text) override;
    void setParameter(int index, float value) override;
    void setParameterAutomated(int index, float value) override;
    void beginEdit(int index) override;
    void endEdit(int index) override;
    float latencySamples() override;
    float latencyMs() override;
    MeterFields& meters() override;
    bool takeKnobModeChanged() override;
    float knobMode() override;
    void windowResized(int width, int height) override;
    void connect(CalorvaneEditorLink* link) override;

private:
    Calorvane& effect;
};
