// The LV2 face: both builds of the effect in one binary. Control ports are read at the start of
// each run and passed to the core only when they changed; the latency and the meters are
// written back as output ports. The state interface keeps what the ports do not carry: the
// working preset's name and the exact normalized values meant for port values that cannot
// give them back on their own (see lv2_ports.h).
//
// Threads (LV2's classes): instantiate, activate, deactivate, cleanup and the state calls run
// while run does not; run is real-time safe (the core's setParameter and process allocate,
// lock and log nothing).
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "effect/core/calorvane_core.h"
#include "effect/core/global_settings.h"
#include "effect/lv2/lv2_ports.h"
#include "effect/model/param_index.h"
#include "effect/presets/preset_store.h"

namespace {

using lv2face::ControlPort;
using lv2face::PortLayout;

// An over stays lit on its port this long, so a host polling the ports sees it.
constexpr double kOverHoldSeconds = 0.5;

// Selecting slot 0 at the start sets the core as the VST face's constructor does.
class CoreTarget final : public PresetTarget {
public:
    explicit CoreTarget(CalorvaneCore& core) : core(core) {}
    void applyPresetValue(int index, float value) override { core.setParameter(index, value); }
    void applyMemoValue(int index, float value) override { core.setParameter(index, value); }
    float currentValue(int index) override { return core.getParameter(index); }
    void selectPreset(int) override {}
    void setPresetName(const char*) override {}
    void presetNameChanged(const char*) override {}
    void presetSlotRenamed(int, const char*) override {}
    void presetsChanged() override {}

private:
    CalorvaneCore& core;
};

struct Instance {
    Instance(const lv2face::PluginIdentity& identity, double rate)
        : identity(identity), layout(lv2face::portLayout(*identity.variant)), presets(*identity.variant),
          core(*identity.variant, presets), ports(layout.count, nullptr), lastValues(layout.controls.size(), NAN) {
        core.applyGlobalSettings();
        core.setSampleRate(static_cast<float>(rate));
        CoreTarget target(core);
        presets.select(0, target);
        for (std::size_t i = 0; i < layout.controls.size(); ++i)
            if (layout.controls[i].parameter == Param::FineTune) fineTunePort = static_cast<int>(i);
        // The start values are slot 0's: the port defaults stand for them exactly.
        const double fine = fineScale();
        exact.resize(layout.controls.size());
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            const ControlPort& port = layout.controls[i];
            const float normalized = core.getParameter(port.hostIndex);
            exact[i] = {true, lv2face::toPortValue(port, *identity.variant, normalized, fine).value, normalized,
                        port.scaledByFineTune ? fine : 1};
        }
        overHoldFrames = static_cast<int>(kOverHoldSeconds * core.sampleRate());
        core.stop();
        core.prepare();
    }

    double fineScale() const { return lv2face::fineScaleOf(core.normalized(Param::FineTune)); }

    // The ports that changed since the last run, FineTune first: the five dB controls it
    // scales are converted under the new factor.
    void readControls() {
        bool fineTuneChanged = false;
        if (fineTunePort >= 0 && takeChanged(static_cast<std::size_t>(fineTunePort))) {
            apply(static_cast<std::size_t>(fineTunePort), fineScale());
            fineTuneChanged = true;
        }
        const double fine = fineScale();
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            if (static_cast<int>(i) == fineTunePort) continue;
            const bool changed = takeChanged(i);
            if (changed || (fineTuneChanged && layout.controls[i].scaledByFineTune)) apply(i, fine);
        }
    }

    bool takeChanged(std::size_t i) {
        const float* port = ports[PortLayout::kFirstControl + i];
        if (port == nullptr) return false;
        const float value = *port;
        if (value == lastValues[i] || (std::isnan(value) && std::isnan(lastValues[i]))) return false;
        lastValues[i] = value;
        return true;
    }

    void apply(std::size_t i, double fine) {
        const ControlPort& port = layout.controls[i];
        const float value = lastValues[i];
        if (!std::isfinite(value)) return;
        const Exact& meant = exact[i];
        const bool useExact = meant.set && meant.portValue == value && (!port.scaledByFineTune || meant.fineScale == fine);
        core.setParameter(port.hostIndex, useExact ? meant.normalized : lv2face::toNormalized(port, *identity.variant, value, fine));
    }

    // The exact values that still hold: their port shows the value they were meant for.
    std::vector<lv2face::ExactValue> liveExactValues() const {
        std::vector<lv2face::ExactValue> live;
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            const float* port = ports[PortLayout::kFirstControl + i];
            const float value = port != nullptr ? *port : lastValues[i];
            if (exact[i].set && exact[i].portValue == value)
                live.push_back({layout.controls[i].symbol, exact[i].portValue, exact[i].normalized, exact[i].fineScale});
        }
        return live;
    }

    // A restored state's exact values replace all others; their ports are applied again.
    void restoreExactValues(const std::vector<lv2face::ExactValue>& values) {
        for (Exact& entry : exact) entry.set = false;
        for (const lv2face::ExactValue& value : values)
            for (std::size_t i = 0; i < layout.controls.size(); ++i)
                if (layout.controls[i].symbol == value.symbol) {
                    exact[i] = {true, value.portValue, value.normalized, value.fineScale};
                    lastValues[i] = NAN;
                }
    }

    void writeOutputs(std::uint32_t frames) {
        MeterFields& meters = core.meters();
        write(layout.latency, static_cast<float>(core.latencySamples()));
        write(layout.meterLeft, meters.meterL.load(std::memory_order_relaxed));
        write(layout.meterRight, meters.meterR.load(std::memory_order_relaxed));
        const float overs[2] = {meters.overL.exchange(0, std::memory_order_relaxed),
                                meters.overR.exchange(0, std::memory_order_relaxed)};
        for (int side = 0; side < 2; ++side) {
            if (overs[side] > 0) overFramesLeft[side] = overHoldFrames;
            else overFramesLeft[side] = overFramesLeft[side] > static_cast<int>(frames)
                                            ? overFramesLeft[side] - static_cast<int>(frames) : 0;
            write(side == 0 ? layout.overLeft : layout.overRight, overFramesLeft[side] > 0 ? 1.0f : 0.0f);
        }
    }

    void write(std::uint32_t index, float value) {
        if (float* port = ports[index]) *port = value;
    }

    // The editor's messages: a name renames the working preset, an empty one asks for it.
    void readMessages() {
        const auto* in = reinterpret_cast<const LV2_Atom_Sequence*>(ports[layout.messagesIn]);
        if (in == nullptr || stringType == 0 || in->atom.type != sequenceType) return;
        LV2_ATOM_SEQUENCE_FOREACH (in, event) {
            if (event->body.type == exactType && event->body.size == sizeof(lv2face::ExactValueMessage)) {
                takeExactValue(*static_cast<const lv2face::ExactValueMessage*>(LV2_ATOM_BODY_CONST(&event->body)));
                continue;
            }
            if (event->body.type == globalType && event->body.size == sizeof(lv2face::GlobalSettingMessage)) {
                takeGlobalSetting(*static_cast<const lv2face::GlobalSettingMessage*>(LV2_ATOM_BODY_CONST(&event->body)));
                continue;
            }
            if (event->body.type != stringType) continue;
            const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(&event->body));
            char name[CProgram::kNameLength + 1] = {};
            std::size_t length = 0;
            while (length < event->body.size && length < CProgram::kNameLength && text[length] != 0) ++length;
            std::memcpy(name, text, length);
            if (length > 0) presets.rename(name);
            nameToSend = true;
        }
    }

    // The editor wrote a port value that stands for this normalized value: it applies from now
    // on, the port being read again.
    void takeExactValue(const lv2face::ExactValueMessage& message) {
        if (message.port < PortLayout::kFirstControl || !(message.normalized >= 0 && message.normalized <= 1)) return;
        const std::size_t i = message.port - PortLayout::kFirstControl;
        if (i >= exact.size()) return;
        exact[i] = {true, message.portValue, message.normalized, message.fineScale};
        lastValues[i] = NAN;
    }

    // The editor changed a machine-wide setting: only those six are taken this way.
    void takeGlobalSetting(const lv2face::GlobalSettingMessage& message) {
        if (!(message.normalized >= 0 && message.normalized <= 1)) return;
        for (const GlobalSetting& setting : kGlobalSettingsWriteOrder)
            if (static_cast<std::uint32_t>(setting.index) == message.parameter)
                core.setParameter(setting.index, message.normalized);
    }

    // The name goes out after a change or a request; otherwise an empty sequence.
    void writeMessages() {
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(ports[layout.messagesOut]);
        if (out == nullptr || sequenceType == 0) return;
        const std::uint32_t capacity = out->atom.size;
        out->atom.type = sequenceType;
        out->atom.size = sizeof(LV2_Atom_Sequence_Body);
        out->body.unit = 0;
        out->body.pad = 0;
        if (!nameToSend) return;
        const CProgram::Name name = presets.preset(0)->name();
        const auto length = static_cast<std::uint32_t>(std::strlen(name) + 1);
        const std::uint32_t eventSize = sizeof(LV2_Atom_Event) + length;
        if (sizeof(LV2_Atom_Sequence_Body) + lv2_atom_pad_size(eventSize) > capacity) return;
        auto* event = reinterpret_cast<LV2_Atom_Event*>(&out->body + 1);
        event->time.frames = 0;
        event->body.type = stringType;
        event->body.size = length;
        std::memcpy(LV2_ATOM_BODY(&event->body), static_cast<const char*>(name), length);
        out->atom.size += lv2_atom_pad_size(eventSize);
        nameToSend = false;
    }

    const lv2face::PluginIdentity& identity;
    const PortLayout layout;
    PresetStore presets;
    CalorvaneCore core;
    std::vector<float*> ports;
    std::vector<float> lastValues;
    struct Exact {
        bool set;
        float portValue;
        float normalized;
        double fineScale;
    };
    std::vector<Exact> exact;
    int fineTunePort = -1;
    int overHoldFrames = 0;
    int overFramesLeft[2] = {0, 0};
    LV2_URID_Map* map = nullptr;
    LV2_URID stringType = 0, sequenceType = 0, exactType = 0, globalType = 0;
    // Set by a restored state or a message; taken by run.
    bool nameToSend = true;
};

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const* features) {
    const lv2face::PluginIdentity* identity = lv2face::pluginByUri(descriptor->URI);
    if (identity == nullptr) return nullptr;
    try {
        auto instance = std::make_unique<Instance>(*identity, rate);
        for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
            if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
                instance->map = static_cast<LV2_URID_Map*>(features[i]->data);
        if (LV2_URID_Map* map = instance->map) {
            instance->stringType = map->map(map->handle, LV2_ATOM__String);
            instance->sequenceType = map->map(map->handle, LV2_ATOM__Sequence);
            instance->exactType = map->map(map->handle, lv2face::kExactValuesKey);
            instance->globalType = map->map(map->handle, lv2face::kGlobalSettingKey);
        }
        return instance.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void connectPort(LV2_Handle handle, std::uint32_t port, void* data) {
    auto* instance = static_cast<Instance*>(handle);
    if (port >= instance->ports.size()) return;
    // The message ports hold atom sequences; they are kept as untyped addresses like the rest.
    instance->ports[port] = static_cast<float*>(data);
    // A host may read the latency before the first run to align its tracks: it is known now.
    if (port == instance->layout.latency) instance->write(port, static_cast<float>(instance->core.latencySamples()));
}

void activate(LV2_Handle handle) {
    auto* instance = static_cast<Instance*>(handle);
    instance->core.stop();
    instance->core.prepare();
    instance->write(instance->layout.latency, static_cast<float>(instance->core.latencySamples()));
    // The meter ports are always there for a host to show.
    instance->core.meters().meterEnabled.store(1, std::memory_order_relaxed);
}

void run(LV2_Handle handle, std::uint32_t frames) {
    auto* instance = static_cast<Instance*>(handle);
    instance->readMessages();
    instance->readControls();
    const auto& ports = instance->ports;
    const float* inLeft = ports[PortLayout::kInLeft];
    const float* inRight = ports[PortLayout::kInRight];
    float* outLeft = ports[PortLayout::kOutLeft];
    float* outRight = ports[PortLayout::kOutRight];
    if (inLeft != nullptr && inRight != nullptr && outLeft != nullptr && outRight != nullptr)
        instance->core.process(inLeft, inRight, outLeft, outRight, static_cast<int>(frames));
    instance->writeOutputs(frames);
    instance->writeMessages();
}

void deactivate(LV2_Handle handle) {
    static_cast<Instance*>(handle)->core.meters().meterEnabled.store(0, std::memory_order_relaxed);
}

// The machine-wide settings are only read here: the editor is where a user changes them, and a
// processing side closing later must not write back the older values it started with.
void cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }

// ---- State: the working preset's name --------------------------------------------------------

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, std::uint32_t,
                           const LV2_Feature* const*) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance->map == nullptr) return LV2_STATE_ERR_NO_FEATURE;
    LV2_URID_Map& map = *instance->map;
    const LV2_URID string = map.map(map.handle, LV2_ATOM__String);
    const CProgram::Name name = instance->presets.preset(0)->name();
    const char* text = name;
    LV2_State_Status status = store(state, map.map(map.handle, lv2face::kPresetNameKey), text, std::strlen(text) + 1,
                                    string, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    if (status != LV2_STATE_SUCCESS) return status;
    const std::string exact = lv2face::exactValuesText(instance->liveExactValues());
    return store(state, map.map(map.handle, lv2face::kExactValuesKey), exact.c_str(), exact.size() + 1, string,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// A string property of a state, or empty.
std::string retrieveString(Instance& instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                           const char* key, bool* found) {
    LV2_URID_Map& map = *instance.map;
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve(state, map.map(map.handle, key), &size, &type, &flags);
    *found = data != nullptr && type == map.map(map.handle, LV2_ATOM__String);
    if (!*found) return "";
    const char* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                              std::uint32_t, const LV2_Feature* const*) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance->map == nullptr) return LV2_STATE_ERR_NO_FEATURE;
    bool found = false;
    // A state without a name keeps the name the instance has.
    const std::string name = retrieveString(*instance, retrieve, state, lv2face::kPresetNameKey, &found);
    if (found) {
        instance->presets.rename(name.c_str());
        instance->nameToSend = true;
    }
    instance->restoreExactValues(
        lv2face::parseExactValues(retrieveString(*instance, retrieve, state, lv2face::kExactValuesKey, &found)));
    return LV2_STATE_SUCCESS;
}

const void* extensionData(const char* uri) {
    static const LV2_State_Interface state{saveState, restoreState};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

const LV2_Descriptor kDescriptors[] = {
    {"http://www.kytheral.com/lv2/calorvane2", instantiate, connectPort, activate, run, deactivate, cleanup,
     extensionData},
    {"http://www.kytheral.com/lv2/calorvane", instantiate, connectPort, activate, run, deactivate, cleanup,
     extensionData},
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    if (index >= std::size(kDescriptors)) return nullptr;
    // The descriptors and the bundle's descriptions list the plug-ins in one order.
    if (std::strcmp(kDescriptors[index].URI, lv2face::plugins()[index].uri) != 0) return nullptr;
    return &kDescriptors[index];
}
