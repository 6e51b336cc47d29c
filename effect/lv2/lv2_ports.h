// What the LV2 face shows a host, derived from the parameter table and the build's description:
// the plug-ins' identity, the port layout and how a control port's value maps to the effect's
// normalized value and back. The bundle's TTL generator and the plug-in both read it, so the
// descriptions a host loads cannot drift from the effect that runs.
//
// Control ports carry values in the unit the effect shows (dB, %, Hz, a multiplier), switches
// and choices their position 0, 1, 2. The five controls FineTune scales carry the dB a user
// hears; their port range is the widest one (FineTune 100 %). docs/lv2.md says why.
//
// Pure functions of their arguments: safe on any thread; portLayout allocates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "effect/model/parameter_table.h"
#include "effect/model/variant.h"

namespace lv2face {

inline constexpr const char* kBundleName = "calorvane.lv2";
inline constexpr const char* kBinaryName = "calorvane.so";
inline constexpr const char* kUiBinaryName = "calorvane_ui.so";
inline constexpr const char* kVendorUri = "http://www.kytheral.com/";
// The state key of the working preset's name.
inline constexpr const char* kPresetNameKey = "http://www.kytheral.com/lv2/calorvane#presetName";
// The state key of the exact values: a float port in display units cannot give every normalized
// value back (Release 0.31 lies between two floats' worth of 0.59 x), so a preset or a session
// also carries the normalized value meant for such a port value. See docs/lv2.md.
inline constexpr const char* kExactValuesKey = "http://www.kytheral.com/lv2/calorvane#exactValues";
// The atom type of a machine-wide setting the editor changed (GlobalSettingMessage).
inline constexpr const char* kGlobalSettingKey = "http://www.kytheral.com/lv2/calorvane#globalSetting";

struct PluginIdentity {
    const model::EffectVariant* variant;
    const char* uri;
    const char* ttlFile;         // the plug-in's description in the bundle
    const char* presetsTtlFile;  // its factory presets
};

// Both plug-ins, in the order the binary's descriptor lists them.
std::span<const PluginIdentity> plugins();
const PluginIdentity* pluginByUri(const char* uri);

enum class ControlKind {
    Enumeration,  // a switch or choice: the port holds the position 0, 1, 2
    FineTune,     // 12.5, 25, 50 or 100 (%)
    Continuous,   // display units
};

struct ControlPort {
    int parameter;  // Param::
    int hostIndex;  // the build's host index, as the core and the preset slots take it
    const model::ParameterRow* row;
    ControlKind kind;
    bool scaledByFineTune;
    std::string symbol;  // the row's key without blanks
    std::string name;    // the host's name without its surrounding blanks
};

// Ports: stereo audio in and out, one control input per parameter a user can change (host
// index order), then the latency and the meter outputs, then two message ports (atom
// sequences) that carry the working preset's name between the processing side and its editor:
// an atom:String sent in renames (an empty one only asks), and the name goes out after every
// change and every request. The editor also sends the exact value meant for a port value that
// cannot give it back (ExactValueMessage).
struct PortLayout {
    static constexpr std::uint32_t kInLeft = 0, kInRight = 1, kOutLeft = 2, kOutRight = 3;
    static constexpr std::uint32_t kFirstControl = 4;
    std::vector<ControlPort> controls;
    std::uint32_t latency = 0, meterLeft = 0, meterRight = 0, overLeft = 0, overRight = 0;
    std::uint32_t messagesIn = 0, messagesOut = 0;
    std::uint32_t count = 0;
};
PortLayout portLayout(const model::EffectVariant& variant);

// The scale points of an enumeration port: labels, position 0 first.
std::vector<std::string> scalePointLabels(const ControlPort& port);
// The range of a port in its own values (FineTune 100 % for the scaled ones).
struct PortRange {
    float minimum, maximum;
};
PortRange portRange(const ControlPort& port, const model::EffectVariant& variant);

// A port value as the effect's normalized value, under the FineTune factor `fineScale`.
// Non-finite values give NaN (the core ignores them); values past the range are clamped.
float toNormalized(const ControlPort& port, const model::EffectVariant& variant, float value, double fineScale);
// The port value for `normalized`: one that gives it back exactly through toNormalized where a
// float near its display value does (exact), else the nearest float to its display value.
struct PortValue {
    float value;
    bool exact;
};
PortValue toPortValue(const ControlPort& port, const model::EffectVariant& variant, float normalized, double fineScale);

// The exact values as state text, one line per port: "SYMBOL PORT_VALUE NORMALIZED FINE_SCALE",
// numbers in hexadecimal floating point so they read back bit for bit.
struct ExactValue {
    std::string symbol;
    float portValue;
    float normalized;
    double fineScale;
};
std::string exactValuesText(const std::vector<ExactValue>& values);

// The editor's message with the exact value meant for a port value it wrote (atom type
// kExactValuesKey, the body one record): binary, so the processing side reads it without parsing.
struct ExactValueMessage {
    std::uint32_t port;  // the port's index
    float portValue;
    float normalized;
    float padding;
    double fineScale;
};
// Lines that do not parse are left out.
std::vector<ExactValue> parseExactValues(const std::string& text);

// A machine-wide setting the editor's rear panel changed (meter ballistics, VU reference, over
// count, knob mode): the processing side takes it at once, as the VST face does; the store
// keeps it for instances started later.
struct GlobalSettingMessage {
    std::uint32_t parameter;  // its parameter index
    float normalized;
};

// The FineTune factor the dB ports are read under: 0.125, 0.25, 0.5 or 1 exactly, the factor
// the effect shows and the renderer's --set reads values under.
double fineScaleOf(float fineTuneNormalized);

}  // namespace lv2face
