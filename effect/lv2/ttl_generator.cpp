// Writes the bundle's descriptions at build time from the parameter table, the build
// descriptions and the factory table: manifest.ttl, one description and one preset file per
// plug-in. usage: calorvane-lv2-ttl BUNDLE_DIR
//
// A preset chosen in a host sets the effect exactly as selecting its slot does: where no port
// value gives a factory value back exactly, the preset's state carries the exact value too. A
// switch, choice or FineTune value without its exact port value fails the build.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "effect/lv2/lv2_ports.h"
#include "effect/model/param_index.h"
#include "effect/presets/factory_presets.h"

namespace {

using lv2face::ControlKind;
using lv2face::ControlPort;
using lv2face::PluginIdentity;
using lv2face::PortLayout;

// Each written file starts with these prefixes, so the manifest and every description and preset
// file parse on their own.
constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A float as a Turtle number that reads back as the same float.
std::string number(float value) {
    // Nine significant digits are enough for any float to read back as the same float.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string result = text;
    // A result with neither a point nor an exponent is a Turtle integer, so ".0" is added to make
    // it a decimal: 12.0f prints "12" and is written as "12.0".
    if (result.find_first_of(".e") == std::string::npos) result += ".0";
    return result;
}

// Builds a Turtle string literal by escaping newlines, double quotes and backslashes; every other
// character passes through unchanged. For example, say "Hi" becomes "say \"Hi\"".
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '\n') {
            result += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') result += '\\';
        result += c;
    }
    return result + "\"";
}

// FineTune ports are tagged as percent because their values are 12.5 to 100. A unit the switch
// does not list gives nullptr, and the caller then writes no units:unit line.
const char* unitOf(const ControlPort& port) {
    switch (port.row->unit) {
        case model::Unit::Decibel: return "units:db";
        case model::Unit::Percent:
        case model::Unit::FineTune: return "units:pc";
        case model::Unit::Hertz: return "units:hz";
        case model::Unit::Multiplier: return "units:coef";
        default: return nullptr;
    }
}

// Only continuous ports reach this test, because writePlugin checks for Enumeration and FineTune
// before it.
bool logarithmic(const ControlPort& port) {
    return port.row->unit == model::Unit::Hertz || port.row->unit == model::Unit::Multiplier;
}

// slotValues throws this. main catches it, prints it and returns 1, so the bundle is not written
// and the build fails.
struct Failure {
    std::string what;
};

// The port values of a factory slot, in port order.
struct SlotValues {
    std::vector<float> ports;
    std::vector<lv2face::ExactValue> exact;  // the non-global ports whose value is not exact
};

// The FineTune factor comes from the slot's own FineTune value, so its dB ports are converted
// under the factor that selecting the slot sets.
SlotValues slotValues(const PluginIdentity& plugin, const PortLayout& layout, int slot) {
    const auto values = factoryPresetValues(slot, *plugin.variant);
    const auto at = [&values](int index) {
        // A host index outside 0..PresetCount reads as 0 instead of indexing past the slot's
        // values.
        return index >= 0 && index < Param::PresetCount ? values[static_cast<std::size_t>(index)] : 0.0f;
    };
    const double fine = lv2face::fineScaleOf(at(model::hostIndexOf(*plugin.variant, Param::FineTune)));
    SlotValues result;
    for (const ControlPort& port : layout.controls) {
        const float normalized = at(port.hostIndex);
        const lv2face::PortValue value = lv2face::toPortValue(port, *plugin.variant, normalized, fine);
        // A switch, choice or FineTune port must have a value that gives back its exact normalized
        // value; otherwise the build fails and names the plug-in, the port and the preset.
        if (!value.exact && port.kind != ControlKind::Continuous)
            throw Failure{std::string(plugin.variant->effectName) + ": no port value gives " + port.symbol + " of \"" +
                          factoryPresetName(slot) + "\" exactly"};
        // Global ports get no record, because writePresets leaves them out. The factor is recorded
        // as 1 for ports FineTune does not scale, the same value the editor puts in its
        // ExactValueMessage.
        if (!value.exact && !port.row->global)
            result.exact.push_back({port.symbol, value.value, normalized, port.scaledByFineTune ? fine : 1});
        result.ports.push_back(value.value);
    }
    return result;
}

// Opens a port's blank node and writes the fields every port has. The caller appends its own
// fields and closes the node with "    ]".
void writePort(std::ostream& out, std::uint32_t index, const char* types, const char* symbol, const std::string& name) {
    out << "    [\n        a " << types << " ;\n        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol
        << "\" ;\n        lv2:name " << quoted(name) << " ;\n";
}

void writePlugin(std::ostream& out, const PluginIdentity& plugin) {
    const model::EffectVariant& variant = *plugin.variant;
    const PortLayout layout = lv2face::portLayout(variant);
    // Slot 0's port values serve as the defaults, so a newly loaded plug-in starts where selecting
    // slot 0 puts it. This call also fails the build if slot 0 lacks an exact value.
    const std::vector<float> defaults = slotValues(plugin, layout, 0).ports;
    const int version = model::kVendorVersion;  // 2310: 2.3.1

    out << kPrefixes;
    out << "<" << plugin.uri << ">\n    a lv2:Plugin , lv2:CompressorPlugin ;\n";
    out << "    doap:name " << quoted(variant.effectName) << " ;\n";
    out << "    rdfs:comment " << quoted(variant.productString) << " ;\n";
    out << "    doap:license <" << lv2face::kVendorUri << "calorvane/license> ;\n";
    out << "    lv2:project <" << lv2face::kVendorUri << "calorvane> ;\n";
    // Working the numbers for 2310: 2310 / 100 = 23, and 23 % 10 gives minor version 3. Then 2310
    // / 10 = 231, and 231 % 10 gives micro version 1.
    out << "    lv2:minorVersion " << version / 100 % 10 << " ;\n    lv2:microVersion " << version / 10 % 10 << " ;\n";
    out << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n";
    out << "    lv2:extensionData state:interface ;\n";
    out << "    ui:ui <" << plugin.uri << "#ui> ;\n";
    out << "    lv2:port\n";

    // Writes " ,\n" before every port except the first, so the lv2:port list has commas between
    // entries and none after the last.
    bool first = true;
    const auto separator = [&out, &first] {
        if (!first) out << " ,\n";
        first = false;
    };
    separator();
    writePort(out, PortLayout::kInLeft, "lv2:AudioPort , lv2:InputPort", "in_left", "In Left");
    out << "    ]";
    separator();
    writePort(out, PortLayout::kInRight, "lv2:AudioPort , lv2:InputPort", "in_right", "In Right");
    out << "    ]";
    separator();
    writePort(out, PortLayout::kOutLeft, "lv2:AudioPort , lv2:OutputPort", "out_left", "Out Left");
    out << "    ]";
    separator();
    writePort(out, PortLayout::kOutRight, "lv2:AudioPort , lv2:OutputPort", "out_right", "Out Right");
    out << "    ]";

    // Control ports are numbered from kFirstControl in layout order, the same index the editor
    // computes when it writes a port.
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlPort& port = layout.controls[i];
        const lv2face::PortRange range = lv2face::portRange(port, variant);
        separator();
        writePort(out, PortLayout::kFirstControl + static_cast<std::uint32_t>(i), "lv2:InputPort , lv2:ControlPort",
                  port.symbol.c_str(), port.name);
        out << "        lv2:default " << number(defaults[i]) << " ;\n";
        out << "        lv2:minimum " << number(range.minimum) << " ;\n";
        out << "        lv2:maximum " << number(range.maximum) << " ;\n";
        if (const char* unit = unitOf(port)) out << "        units:unit " << unit << " ;\n";
        // Scale point values run 0.0, 1.0, 2.0 in label order, matching the position an
        // enumeration port holds. lv2:integer keeps hosts to whole positions.
        if (port.kind == ControlKind::Enumeration) {
            out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
            const auto labels = lv2face::scalePointLabels(port);
            for (std::size_t p = 0; p < labels.size(); ++p)
                out << "        lv2:scalePoint [ rdfs:label " << quoted(labels[p]) << " ; rdf:value " << p << ".0 ] ;\n";
        } else if (port.kind == ControlKind::FineTune) {
            // lv2:integer is left out here because 12.5 is one of the four values.
            out << "        lv2:portProperty lv2:enumeration ;\n";
            for (const char* step : {"12.5", "25.0", "50.0", "100.0"})
                out << "        lv2:scalePoint [ rdfs:label \"" << step << " %\" ; rdf:value " << step << " ] ;\n";
        } else if (logarithmic(port)) {
            out << "        lv2:portProperty pprops:logarithmic ;\n";
        }
        out << "    ]";
    }

    separator();
    writePort(out, layout.latency, "lv2:OutputPort , lv2:ControlPort", "latency", "Latency");
    // The designation and reportsLatency let a host find this port and compensate for the delay it
    // reports.
    out << "        lv2:designation lv2:latency ;\n        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
        << "        lv2:minimum 0.0 ;\n        lv2:maximum 8192.0 ;\n        units:unit units:frame ;\n    ]";
    const struct {
        std::uint32_t index;
        const char* symbol;
        const char* name;
        bool toggled;
    } meters[] = {{layout.meterLeft, "meter_left", "Meter Left", false},
                  {layout.meterRight, "meter_right", "Meter Right", false},
                  {layout.overLeft, "over_left", "Over Left", true},
                  {layout.overRight, "over_right", "Over Right", true}};
    // Meter levels and over flags are output control ports. The editor's portEvent sets an over
    // flag on any value above 0.
    for (const auto& meter : meters) {
        separator();
        writePort(out, meter.index, "lv2:OutputPort , lv2:ControlPort", meter.symbol, meter.name);
        out << "        lv2:minimum 0.0 ;\n        lv2:maximum " << (meter.toggled ? "1.0" : "2.0") << " ;\n";
        if (meter.toggled) out << "        lv2:portProperty lv2:toggled ;\n";
        out << "    ]";
    }
    // Both message ports carry atom sequences of strings. The editor writes the name and the
    // binary exact-value and global-setting records to messages_in.
    separator();
    writePort(out, layout.messagesIn, "atom:AtomPort , lv2:InputPort", "messages_in", "Messages In");
    out << "        atom:bufferType atom:Sequence ;\n        atom:supports atom:String ;\n"
        << "        lv2:designation lv2:control ;\n    ]";
    separator();
    writePort(out, layout.messagesOut, "atom:AtomPort , lv2:OutputPort", "messages_out", "Messages Out");
    out << "        atom:bufferType atom:Sequence ;\n        atom:supports atom:String ;\n"
        << "        lv2:designation lv2:control ;\n    ]";
    out << " .\n\n";

    // The editor, told of the latency and the meters.
    out << "<" << plugin.uri << "#ui>\n    a ui:X11UI ;\n    ui:binary <" << lv2face::kUiBinaryName << "> ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , opts:options , urid:map ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n    opts:supportedOption ui:scaleFactor ;\n"
        << "    ui:portNotification";
    bool firstNotification = true;
    // The editor receives the latency, the meters and messages_out. messages_out goes with
    // atom:eventTransfer because the editor's messageEvent accepts only that format; the others
    // are plain floats.
    for (const char* symbol : {"latency", "meter_left", "meter_right", "over_left", "over_right", "messages_out"}) {
        const bool messages = std::string(symbol) == "messages_out";
        out << (firstNotification ? "\n" : " ,\n") << "        [ ui:plugin <" << plugin.uri << "> ; lv2:symbol \""
            << symbol << "\" ; ui:protocol " << (messages ? "atom:eventTransfer" : "ui:floatProtocol") << " ]";
        firstNotification = false;
    }
    out << " .\n";
}

// The factory slots as presets: every control but the global ones, which selecting a slot
// keeps, and the slot's name as the working preset's name.
void writePresets(std::ostream& out, std::ostream& manifest, const PluginIdentity& plugin) {
    // Each factory slot becomes one preset, listed both here and in the manifest.
    const PortLayout layout = lv2face::portLayout(*plugin.variant);
    out << kPrefixes;
    for (int slot = 0; slot < kPresetSlotCount; ++slot) {
        const SlotValues values = slotValues(plugin, layout, slot);
        char uri[160];
        // The slot number is zero-padded to two digits: slot 7 gives "#preset07".
        std::snprintf(uri, sizeof uri, "%s#preset%02d", plugin.uri, slot);
        manifest << "<" << uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << plugin.uri
                 << "> ;\n    rdfs:seeAlso <" << plugin.presetsTtlFile << "> .\n\n";
        out << "<" << uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << plugin.uri << "> ;\n";
        out << "    rdfs:label " << quoted(factoryPresetName(slot)) << " ;\n";
        out << "    state:state [\n        <" << lv2face::kPresetNameKey << "> " << quoted(factoryPresetName(slot));
        // The exact-values key is written only when some non-global continuous port in this slot
        // lacks an exact port value.
        if (!values.exact.empty())
            out << " ;\n        <" << lv2face::kExactValuesKey << "> " << quoted(lv2face::exactValuesText(values.exact));
        out << "\n    ] ;\n";
        out << "    lv2:port";
        bool first = true;
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            // Global controls are skipped, so applying a preset leaves them unchanged, as
            // selecting a slot does.
            if (layout.controls[i].row->global) continue;
            out << (first ? "\n" : " ,\n") << "        [ lv2:symbol \"" << layout.controls[i].symbol
                << "\" ; pset:value " << number(values.ports[i]) << " ]";
            first = false;
        }
        out << " .\n\n";
    }
}

// Binary mode stops newline translation, and trunc replaces any earlier file. The stream is
// checked after close, so a failure to open, write or flush all return false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "calorvane-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 on a usage error and 1 when a file cannot be written or a factory value cannot be
// given exactly.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: calorvane-lv2-ttl BUNDLE_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        std::ostringstream manifest;
        manifest << kPrefixes;
        // The project node that each plug-in's lv2:project and license point under.
        manifest << "<" << lv2face::kVendorUri << "calorvane>\n    a doap:Project ;\n    doap:name \"Calorvane\" ;\n"
                 << "    doap:homepage <" << lv2face::kVendorUri << "> ;\n"
                 << "    doap:maintainer [ foaf:name \"Kytheral\" ; foaf:homepage <" << lv2face::kVendorUri << "> ] .\n\n";
        // The state's own properties.
        manifest << "<" << lv2face::kPresetNameKey << ">\n    a rdf:Property ;\n    rdfs:label \"preset name\" ;\n"
                 << "    rdfs:comment \"The name of the working preset.\" ;\n    rdfs:range atom:String .\n\n";
        manifest << "<" << lv2face::kExactValuesKey << ">\n    a rdf:Property ;\n    rdfs:label \"exact values\" ;\n"
                 << "    rdfs:comment \"The normalized values meant for port values that cannot give them back on their "
                    "own.\" ;\n    rdfs:range atom:String .\n\n";
        std::ostringstream presetManifest;
        // Each plug-in and its interface get manifest entries pointing to the same description
        // file. The description and preset files are written as each plug-in is done, so a later
        // failure can leave earlier files in place.
        for (const PluginIdentity& plugin : lv2face::plugins()) {
            manifest << "<" << plugin.uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << lv2face::kBinaryName
                     << "> ;\n    rdfs:seeAlso <" << plugin.ttlFile << "> .\n\n";
            manifest << "<" << plugin.uri << "#ui>\n    a ui:X11UI ;\n    ui:binary <" << lv2face::kUiBinaryName
                     << "> ;\n    rdfs:seeAlso <" << plugin.ttlFile << "> .\n\n";
            std::ostringstream description;
            writePlugin(description, plugin);
            std::ostringstream presets;
            writePresets(presets, presetManifest, plugin);
            if (!writeFile(dir + "/" + plugin.ttlFile, description.str()) ||
                !writeFile(dir + "/" + plugin.presetsTtlFile, presets.str()))
                return 1;
        }
        // The preset entries collected across all plug-ins are appended after the plug-in entries.
        // The manifest is written last, only after every description and preset file has been
        // written.
        if (!writeFile(dir + "/manifest.ttl", manifest.str() + presetManifest.str())) return 1;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "calorvane-lv2-ttl: %s\n", failure.what.c_str());
        return 1;
    }
    return 0;
}
