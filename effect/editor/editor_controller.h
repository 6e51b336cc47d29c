// Everything the editor may ask of the effect, and nothing more: values and texts by this
// build's host index, gestures, preset and file commands, the meters. A plug-in format gives
// its editor one of these; the editor never sees the effect's classes, so another format's
// user interface can host the same editor over the same interface.
// User-interface thread, except where a method says otherwise.
#pragma once

#include <string>

#include "effect/dsp/meter_fields.h"
#include "effect/editor/editor_link.h"
#include "effect/model/variant.h"
#include "effect/presets/program.h"

// The preset bar's part: slots, names, files and memories.
class PresetSystemController {
public:
    virtual ~PresetSystemController() = default;
    // What this build is: its layout, ranges and editor art.
    virtual const model::EffectVariant& description() const = 0;
    virtual int presetIndex() = 0;
    // The name of slot 0..30 ("" outside).
    virtual CProgram::Name presetName(int slot) = 0;
    virtual void selectPreset(int slot) = 0;
    // Renames the selected slot, as typed into the name field.
    virtual void renamePreset(const char* name) = 0;
    virtual void loadBank(const std::string& path) = 0;
    virtual void saveBank(const std::string& path) = 0;
    virtual void loadPreset(const std::string& path) = 0;
    virtual void savePreset(const std::string& path) = 0;
    virtual void storeMemoA() = 0;
    virtual void storeMemoB() = 0;
    virtual void recallMemoA() = 0;
    virtual void recallMemoB() = 0;
};

class CalorvaneEditorController : public PresetSystemController {
public:
    // Values (any thread): normalized, and in the units the editor shows.
    virtual float parameter(int index) = 0;
    virtual float parameterValue(int index) = 0;
    // The host's text for the value.
    virtual void parameterDisplay(int index, char* text) = 0;
    // A change the host does not record (display settings, the editor's own controls).
    virtual void setParameter(int index, float value) = 0;
    // A change the host records as automation; gestures are bracketed by begin and end.
    virtual void setParameterAutomated(int index, float value) = 0;
    virtual void beginEdit(int index) = 0;
    virtual void endEdit(int index) = 0;

    virtual float latencySamples() = 0;
    virtual float latencyMs() = 0;
    // Written by the audio thread, taken by the editor's idle.
    virtual MeterFields& meters() = 0;
    // Knob Mode changed since the last call (cleared by asking), and its value.
    virtual bool takeKnobModeChanged() = 0;
    virtual float knobMode() = 0;
    // The window took a new size (device pixels); the host may resize its own.
    virtual void windowResized(int width, int height) = 0;
    // Registers the editor for change notices; null unregisters.
    virtual void connect(CalorvaneEditorLink* link) = 0;
};
