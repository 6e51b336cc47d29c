// The editor as an LV2 user interface (ui:X11UI): a child of the host's window (ui:parent),
// driven by the host's idle calls (ui:idleInterface). It reaches the effect only through ports:
// it writes control ports and reads the control, latency and meter ports the host sends it, so
// it works where the host runs the interface and the processing apart.
//
// The interface keeps a model of its own (a preset store and a core that never processes audio)
// for the texts, the preset bar, files and memories; every port event from the host goes into it
// the way the processing side reads the same port, so both hold the same values.
//
// Threads: everything on the host's user-interface thread.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "effect/core/calorvane_core.h"
#include "effect/core/global_settings.h"
#include "effect/editor/calorvane_editor.h"
#include "effect/editor/editor_controller.h"
#include "effect/lv2/lv2_ports.h"
#include "effect/model/param_index.h"
#include "effect/presets/preset_store.h"
#include "platform/platform_window.h"
#include "widgets/frame.h"

namespace {

using lv2face::ControlPort;
using lv2face::PortLayout;

template <typename T>
T* feature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return static_cast<T*>(features[i]->data);
    return nullptr;
}

class Lv2EditorController : public CalorvaneEditorController, private CoreObserver, private PresetTarget {
public:
    Lv2EditorController(const lv2face::PluginIdentity& identity, LV2UI_Write_Function write, LV2UI_Controller host,
                        LV2UI_Touch* touch, LV2UI_Resize* resize, LV2_URID_Map* map)
        : identity(identity), layout(lv2face::portLayout(*identity.variant)), presets(*identity.variant),
          core(*identity.variant, presets), write(write), host(host), touch(touch), resize(resize),
          portValues(layout.controls.size(), NAN) {
        if (map != nullptr) {
            eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
            stringType = map->map(map->handle, LV2_ATOM__String);
            exactType = map->map(map->handle, lv2face::kExactValuesKey);
            globalType = map->map(map->handle, lv2face::kGlobalSettingKey);
        }
        core.setObserver(this);
        core.applyGlobalSettings();
        presets.select(0, *this);
        for (std::size_t i = 0; i < layout.controls.size(); ++i)
            if (layout.controls[i].parameter == Param::FineTune) fineTunePort = i;
        latency = static_cast<float>(core.latencySamples());
    }
    ~Lv2EditorController() override {
        core.storeGlobalSettings();
        core.setObserver(nullptr);
    }

    // ---- From the host ------------------------------------------------------------------------
    // The working preset's name from the processing side, which keeps it with the session.
    void messageEvent(std::uint32_t index, std::uint32_t format, const void* buffer, std::uint32_t size) {
        if (index != layout.messagesOut || format == 0 || format != eventTransfer || size < sizeof(LV2_Atom)) return;
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (atom->type != stringType || sizeof(LV2_Atom) + atom->size > size) return;
        const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(atom));
        char name[CProgram::kNameLength + 1] = {};
        std::size_t length = 0;
        while (length < atom->size && length < CProgram::kNameLength && text[length] != 0) ++length;
        std::memcpy(name, text, length);
        const CProgram::Name shown = presets.rename(name);
        if (link != nullptr) link->showPresetName(shown);
    }
    // From now on changes go to the host: the model's start (slot 0) is the interface's own.
    void connectToHost() { connected = true; }
    // Asks the processing side for the name it keeps.
    void askForName() { sendName(""); }

    void portEvent(std::uint32_t index, float value) {
        if (index >= PortLayout::kFirstControl && index < PortLayout::kFirstControl + layout.controls.size()) {
            takePortValue(index - PortLayout::kFirstControl, value);
        } else if (index == layout.latency) {
            latency = value;
            if (link != nullptr) link->showLatency();
        } else if (index == layout.meterLeft) {
            levels.meterL.store(value, std::memory_order_relaxed);
        } else if (index == layout.meterRight) {
            levels.meterR.store(value, std::memory_order_relaxed);
        } else if (index == layout.overLeft) {
            if (value > 0) levels.overL.store(1, std::memory_order_relaxed);
        } else if (index == layout.overRight) {
            if (value > 0) levels.overR.store(1, std::memory_order_relaxed);
        }
    }

    // ---- CalorvaneEditorController --------------------------------------------------------------
    const model::EffectVariant& description() const override { return *identity.variant; }
    int presetIndex() override { return presets.selectedSlot(); }
    CProgram::Name presetName(int slot) override {
        const CProgram* program = presets.preset(slot);
        return program != nullptr ? program->name() : CProgram::Name{};
    }
    void selectPreset(int slot) override { presets.select(slot, *this); }
    void renamePreset(const char* name) override {
        if (name != nullptr) sendName(presets.rename(name));
    }
    void loadBank(const std::string& path) override { presets.loadBank(path, *this); }
    void saveBank(const std::string& path) override { presets.saveBank(path); }
    void loadPreset(const std::string& path) override { presets.loadPreset(path, *this); }
    void savePreset(const std::string& path) override { presets.savePreset(path); }
    void storeMemoA() override { presets.storeMemo("MemoA", *this); }
    void storeMemoB() override { presets.storeMemo("MemoB", *this); }
    void recallMemoA() override { presets.recallMemo("MemoA", *this); }
    void recallMemoB() override { presets.recallMemo("MemoB", *this); }

    float parameter(int index) override { return core.getParameter(index); }
    float parameterValue(int index) override { return core.parameterValue(index); }
    void parameterDisplay(int index, char* text) override { core.parameterDisplay(index, text); }
    void setParameter(int index, float value) override { setFromEditor(index, value); }
    void setParameterAutomated(int index, float value) override { setFromEditor(index, value); }
    void beginEdit(int index) override { grab(index, true); }
    void endEdit(int index) override { grab(index, false); }
    float latencySamples() override { return latency; }
    float latencyMs() override {
        const float rate = core.sampleRate();
        return latency * 1000 / rate;
    }
    MeterFields& meters() override { return levels; }
    bool takeKnobModeChanged() override { return core.takeKnobModeChanged(); }
    float knobMode() override { return core.knobMode(); }
    void windowResized(int width, int height) override {
        if (resize != nullptr) resize->ui_resize(resize->handle, width, height);
    }
    void connect(CalorvaneEditorLink* newLink) override { link = newLink; }

    void setSampleRate(float rate) { core.setSampleRate(rate); }

private:
    // A port's value as the processing side reads it: FineTune first, and the five dB controls
    // it scales read again under the new factor.
    void takePortValue(std::size_t i, float value) {
        portValues[i] = value;
        applyPort(i);
        if (i == fineTunePort)
            for (std::size_t other = 0; other < layout.controls.size(); ++other)
                if (layout.controls[other].scaledByFineTune) applyPort(other);
    }

    void applyPort(std::size_t i) {
        const float value = portValues[i];
        if (!std::isfinite(value)) return;
        const ControlPort& port = layout.controls[i];
        core.setParameter(port.hostIndex, lv2face::toNormalized(port, *identity.variant, value, fineScale()));
    }

    double fineScale() const { return lv2face::fineScaleOf(core.normalized(Param::FineTune)); }

    // The control port of a host index, or -1 for the editor's own indices and the machine-wide
    // settings, which only the interface's model takes.
    int portOf(int index) const {
        for (std::size_t i = 0; i < layout.controls.size(); ++i)
            if (layout.controls[i].hostIndex == index) return static_cast<int>(i);
        return -1;
    }

    // A change from the editor, a preset, a file or a memo: written to its port, which the host
    // records, and taken as the processing side will take it.
    void setFromEditor(int index, float value) {
        const int i = portOf(index);
        if (i < 0 || !std::isfinite(value)) {
            core.setParameter(index, value);
            if (std::isfinite(value) && isGlobalSetting(index))
                sendGlobalSetting({static_cast<std::uint32_t>(index), core.getParameter(index)});
            return;
        }
        const ControlPort& port = layout.controls[static_cast<std::size_t>(i)];
        const float normalized = model::clampNormalized(value);
        const double fine = fineScale();
        const lv2face::PortValue portValue = lv2face::toPortValue(port, *identity.variant, normalized, fine);
        takePortValue(static_cast<std::size_t>(i), portValue.value);
        const auto portIndex = PortLayout::kFirstControl + static_cast<std::uint32_t>(i);
        if (!portValue.exact) {
            // No port value gives it back: the model holds the value itself, and so will the
            // processing side, told with a message.
            core.setParameter(port.hostIndex, normalized);
            sendExactValue({portIndex, portValue.value, normalized, 0, port.scaledByFineTune ? fine : 1});
        }
        if (connected) write(host, portIndex, sizeof(float), 0, &portValue.value);
    }

    void grab(int index, bool grabbed) {
        const int i = portOf(index);
        if (touch != nullptr && i >= 0)
            touch->touch(touch->handle, PortLayout::kFirstControl + static_cast<std::uint32_t>(i), grabbed);
    }

    // CoreObserver: the model's changes reach the editor.
    void parameterChanged(int index, float value) override {
        if (link != nullptr) link->setParameter(index, value);
    }
    void latencyChanged() override {}
    void metersReset() override {}

    // PresetTarget: what the preset bar, files and memories change.
    void applyPresetValue(int index, float value) override { setFromEditor(index, value); }
    void applyMemoValue(int index, float value) override { setFromEditor(index, value); }
    float currentValue(int index) override { return core.getParameter(index); }
    void setPresetName(const char* name) override {
        if (name != nullptr) presetNameChanged(presets.rename(name));
    }
    void presetNameChanged(const char* name) override {
        if (link != nullptr) link->showPresetName(name);
        sendName(name);
    }
    void presetSlotRenamed(int, const char*) override {}
    void presetsChanged() override {
        const CProgram::Name name = presets.preset(0)->name();
        if (link != nullptr) link->showPresetName(name);
        sendName(name);
    }

    static bool isGlobalSetting(int index) {
        for (const GlobalSetting& setting : kGlobalSettingsWriteOrder)
            if (setting.index == index) return true;
        return false;
    }
    void sendGlobalSetting(const lv2face::GlobalSettingMessage& record) {
        if (!connected || eventTransfer == 0) return;
        struct {
            LV2_Atom atom;
            lv2face::GlobalSettingMessage record;
        } message{{sizeof(lv2face::GlobalSettingMessage), globalType}, record};
        write(host, layout.messagesIn, sizeof message, eventTransfer, &message);
    }

    void sendExactValue(const lv2face::ExactValueMessage& record) {
        if (!connected || eventTransfer == 0) return;
        struct {
            LV2_Atom atom;
            lv2face::ExactValueMessage record;
        } message{{sizeof(lv2face::ExactValueMessage), exactType}, record};
        write(host, layout.messagesIn, sizeof message, eventTransfer, &message);
    }

    // The name as a message to the processing side, which keeps it in its state.
    void sendName(const char* name) {
        if (!connected || eventTransfer == 0 || name == nullptr) return;
        struct {
            LV2_Atom atom;
            char text[CProgram::kNameLength + 1];
        } message{};
        const std::size_t length = std::min(std::strlen(name), static_cast<std::size_t>(CProgram::kNameLength));
        std::memcpy(message.text, name, length);
        message.atom.type = stringType;
        message.atom.size = static_cast<std::uint32_t>(length + 1);
        write(host, layout.messagesIn, static_cast<std::uint32_t>(sizeof(LV2_Atom) + length + 1), eventTransfer,
              &message);
    }

    const lv2face::PluginIdentity& identity;
    const PortLayout layout;
    PresetStore presets;
    CalorvaneCore core;
    LV2UI_Write_Function write;
    LV2UI_Controller host;
    LV2UI_Touch* touch;
    LV2UI_Resize* resize;
    std::vector<float> portValues;
    std::size_t fineTunePort = static_cast<std::size_t>(-1);
    float latency = 0;
    MeterFields levels;
    CalorvaneEditorLink* link = nullptr;
    LV2_URID eventTransfer = 0, stringType = 0, exactType = 0, globalType = 0;
    bool connected = false;
};

// The editor with the controller it talks through, as one object.
class Lv2Editor : private Lv2EditorController, public CalorvaneEditor {
public:
    Lv2Editor(const lv2face::PluginIdentity& identity, LV2UI_Write_Function write, LV2UI_Controller host,
              LV2UI_Touch* touch, LV2UI_Resize* resize, LV2_URID_Map* map)
        : Lv2EditorController(identity, write, host, touch, resize, map), CalorvaneEditor(*this, nullptr) {}
    ~Lv2Editor() override { close(); }

    using Lv2EditorController::askForName;
    using Lv2EditorController::connectToHost;
    using Lv2EditorController::messageEvent;
    using Lv2EditorController::portEvent;
    using Lv2EditorController::setSampleRate;
    using Lv2EditorController::windowResized;
    // The child window the editor opened in the host's, for the host to embed.
    std::uintptr_t window() const {
        const VSTGUI::CFrame* shown = getFrame();
        const platform::PlatformWindow* system = shown != nullptr ? shown->getPlatformWindow() : nullptr;
        return system != nullptr ? system->nativeHandle() : 0;
    }
};

// The scale the host offers (ui:scaleFactor), given to the editor as a VST host's scale hint.
void offerScale(Lv2Editor& editor, const LV2_Feature* const* features) {
    const auto* map = feature<LV2_URID_Map>(features, LV2_URID__map);
    const auto* options = feature<const LV2_Options_Option>(features, LV2_OPTIONS__options);
    if (map == nullptr || options == nullptr) return;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    const LV2_URID sampleRate = map->map(map->handle, "http://lv2plug.in/ns/ext/parameters#sampleRate");
    for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
        if (option->type != floatType || option->value == nullptr) continue;
        const float value = *static_cast<const float*>(option->value);
        if (option->key == scaleFactor) {
            constexpr VstInt32 kPreS = ('P' << 24) | ('r' << 16) | ('e' << 8) | 'S';
            constexpr VstIntPtr kAeCs = ('A' << 24) | ('e' << 16) | ('C' << 8) | 's';
            editor.vendorSpecific(kPreS, kAeCs, nullptr, value);
        } else if (option->key == sampleRate) {
            editor.setSampleRate(value);
        }
    }
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller host, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    const lv2face::PluginIdentity* identity = lv2face::pluginByUri(pluginUri);
    void* parent = feature<void>(features, LV2_UI__parent);
    if (identity == nullptr || parent == nullptr || write == nullptr) return nullptr;
    try {
        auto editor = std::make_unique<Lv2Editor>(*identity, write, host, feature<LV2UI_Touch>(features, LV2_UI__touch),
                                                  feature<LV2UI_Resize>(features, LV2_UI__resize),
                                                  feature<LV2_URID_Map>(features, LV2_URID__map));
        offerScale(*editor, features);
        if (!editor->open(parent)) return nullptr;
        editor->connectToHost();
        *widget = reinterpret_cast<LV2UI_Widget>(editor->window());
        ERect* rect = nullptr;
        if (editor->getRect(&rect) && rect != nullptr)
            editor->windowResized(rect->right - rect->left, rect->bottom - rect->top);
        editor->askForName();
        return static_cast<CalorvaneEditor*>(editor.release());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Lv2Editor* editorOf(LV2UI_Handle handle) {
    return static_cast<Lv2Editor*>(static_cast<CalorvaneEditor*>(handle));
}

void cleanup(LV2UI_Handle handle) { delete editorOf(handle); }

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    if (buffer == nullptr) return;
    if (format != 0) {
        editorOf(handle)->messageEvent(port, format, buffer, size);
        return;
    }
    if (size == sizeof(float)) editorOf(handle)->portEvent(port, *static_cast<const float*>(buffer));
}

int idle(LV2UI_Handle handle) {
    Lv2Editor* editor = editorOf(handle);
    editor->idle();
    // The window is gone (the host destroyed its parent): nothing more to show.
    return editor->getFrame() != nullptr ? 0 : 1;
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface{idle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptors[] = {
    {"http://www.kytheral.com/lv2/calorvane2#ui", instantiate, cleanup, portEvent, extensionData},
    {"http://www.kytheral.com/lv2/calorvane#ui", instantiate, cleanup, portEvent, extensionData},
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
    if (index >= std::size(kDescriptors)) return nullptr;
    return &kDescriptors[index];
}
