/*
 * Describes the effect's LV2 ports from a variant's parameter table and converts between what a
 * port shows and the core's normalized values. portLayout places one control port per user-facing
 * parameter, in host-index order, after the fixed ports, then appends the latency, meter, over and
 * message ports. toNormalized and toPortValue are inverse conversions. toPortValue also reports
 * whether some float converts back to the exact normalized value. exactValuesText and
 * parseExactValues carry the exact values that have no such float through saved state as text.
 */
#include "effect/lv2/lv2_ports.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "effect/model/param_index.h"

namespace lv2face {
namespace {

// The exported descriptor lookup compares its URIs against these entries by index, so both lists
// must keep one order.
constexpr PluginIdentity kPlugins[] = {
    {&model::kMainVariant, "http://www.kytheral.com/lv2/calorvane2", "calorvane2.ttl", "calorvane2-presets.ttl"},
    {&model::kClassicVariant, "http://www.kytheral.com/lv2/calorvane", "calorvane.ttl", "calorvane-presets.ttl"},
};

// Host texts are short and padded for a narrow display; a host's list has room for words.
struct LabelOverride {
    int parameter;
    const char* labels[3];
};
constexpr LabelOverride kLabelOverrides[] = {
    {Param::Mode, {"Single Band", "Multi Band", nullptr}},
    {Param::LR, {"Both", "Left", "Right"}},
};

// Strips only leading and trailing spaces, so "  Gain " becomes "Gain". Null or all-space text
// yields an empty string.
std::string trimmed(const char* text) {
    std::string result = text != nullptr ? text : "";
    const auto first = result.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return result.substr(first, result.find_last_not_of(' ') - first + 1);
}

// Drops every space and hyphen and keeps all other characters, so "Low-Cut Freq" becomes
// "LowCutFreq".
std::string symbolOf(const char* key) {
    std::string symbol;
    for (const char* c = key; *c != 0; ++c)
        if (*c != ' ' && *c != '-') symbol += *c;
    return symbol;
}

// The parameters a user changes: the host parameters this build has, less the meter delay,
// which has no name, no text and no control in the editor.
bool isControl(const model::EffectVariant& variant, const model::ParameterRow& row) {
    // Only ids up to Param::LR count as controls, so this depends on the order of the parameter
    // ids. The parameter must also exist in this build and have a host index.
    return row.id <= Param::LR && row.id != Param::MeterDelay && model::hasParameter(variant, row.id) &&
           model::hostIndexOf(variant, row.id) >= 0;
}

// These five are reconverted whenever FineTune changes, because their display values depend on the
// fine scale.
bool scaledByFineTune(int parameter) {
    return parameter == Param::Drive || parameter == Param::HighAdjust || parameter == Param::LowAdjust ||
           parameter == Param::Ceiling || parameter == Param::Output;
}

// Counts the non-null texts, up to three. A third text counts only for a Choice row, so a
// non-Choice row with three texts has two positions.
int positionsOf(const model::ParameterRow& row) {
    int count = 0;
    while (count < 3 && row.texts != nullptr && row.texts[count] != nullptr &&
           (count < 2 || row.unit == model::Unit::Choice))
        ++count;
    return count;
}

}  // namespace

std::span<const PluginIdentity> plugins() { return kPlugins; }

const PluginIdentity* pluginByUri(const char* uri) {
    if (uri == nullptr) return nullptr;
    for (const PluginIdentity& plugin : kPlugins)
        if (std::strcmp(plugin.uri, uri) == 0) return &plugin;
    return nullptr;
}

// Control port numbers follow kFirstControl in parameter-index order. With N controls, latency is
// kFirstControl + N and count is kFirstControl + N + 7.
PortLayout portLayout(const model::EffectVariant& variant) {
    PortLayout layout;
    for (int index = 0; index < model::kMaxIndexCount; ++index) {
        const int parameter = model::parameterAt(variant, index);
        const model::ParameterRow* row = model::parameterRow(parameter);
        if (row == nullptr || !isControl(variant, *row)) continue;
        const ControlKind kind = row->texts != nullptr            ? ControlKind::Enumeration
                                 : row->unit == model::Unit::FineTune ? ControlKind::FineTune
                                                                     : ControlKind::Continuous;
        layout.controls.push_back(
            ControlPort{parameter, index, row, kind, scaledByFineTune(parameter), symbolOf(row->key), trimmed(row->name)});
    }
    std::uint32_t next = PortLayout::kFirstControl + static_cast<std::uint32_t>(layout.controls.size());
    layout.latency = next++;
    layout.meterLeft = next++;
    layout.meterRight = next++;
    layout.overLeft = next++;
    layout.overRight = next++;
    layout.messagesIn = next++;
    layout.messagesOut = next++;
    layout.count = next;
    return layout;
}

// The number of labels comes from the row's texts even when an override supplies the words.
std::vector<std::string> scalePointLabels(const ControlPort& port) {
    std::vector<std::string> labels;
    if (port.kind != ControlKind::Enumeration) return labels;
    const int count = positionsOf(*port.row);
    for (const LabelOverride& override : kLabelOverrides)
        if (override.parameter == port.parameter) {
            for (int i = 0; i < count; ++i) labels.emplace_back(override.labels[i]);
            return labels;
        }
    for (int i = 0; i < count; ++i) labels.push_back(trimmed(port.row->texts[i]));
    return labels;
}

// Continuous ranges use display scale 1, so the five fine-tuned controls advertise their unscaled
// bounds.
PortRange portRange(const ControlPort& port, const model::EffectVariant& variant) {
    switch (port.kind) {
        case ControlKind::Enumeration:
            return {0, static_cast<float>(positionsOf(*port.row) - 1)};
        case ControlKind::FineTune:
            return {12.5f, 100};
        case ControlKind::Continuous:
            break;
    }
    const model::DisplayBounds bounds = model::displayBounds(*port.row, variant.displayScale(1));
    return {static_cast<float>(bounds.minimum), static_cast<float>(bounds.maximum)};
}

// Clamps to 0..1, multiplies by 3 and rounds to a step from 0 to 3, giving 0.125 × 2^step. For
// example, 0.5 gives step 2 (1.5 + 0.5) and a scale of 0.5.
double fineScaleOf(float fineTuneNormalized) {
    const int step = static_cast<int>(3 * std::fmin(std::fmax(fineTuneNormalized, 0.0f), 1.0f) + 0.5f);
    return std::ldexp(0.125, step);
}

// Non-finite input yields NAN, which the caller skips.
float toNormalized(const ControlPort& port, const model::EffectVariant& variant, float value, double fineScale) {
    if (!std::isfinite(value)) return NAN;
    switch (port.kind) {
        case ControlKind::Enumeration: {
            const int last = positionsOf(*port.row) - 1;
            // Rounds to the nearest position and clamps it. With three positions, 1.6 becomes 2,
            // which normalizes to 1.0.
            const float position = std::fmin(std::fmax(std::nearbyint(value), 0.0f), static_cast<float>(last));
            return position / static_cast<float>(last);
        }
        case ControlKind::FineTune:
            // FineTune is converted at scale 1, because it sets the scale rather than being scaled
            // by it.
            return model::clampNormalized(port.row->fromDisplay(value, variant.displayScale(1)));
        case ControlKind::Continuous:
            break;
    }
    const double fine = port.scaledByFineTune ? fineScale : 1;
    return model::clampNormalized(port.row->fromDisplay(value, variant.displayScale(fine)));
}

PortValue toPortValue(const ControlPort& port, const model::EffectVariant& variant, float normalized, double fineScale) {
    double shown = 0;
    switch (port.kind) {
        case ControlKind::Enumeration: {
            const int last = positionsOf(*port.row) - 1;
            shown = std::nearbyint(normalized * last);
            break;
        }
        case ControlKind::FineTune:
            shown = port.row->toDisplay(normalized, variant.displayScale(1));
            break;
        case ControlKind::Continuous:
            shown = port.row->toDisplay(normalized, variant.displayScale(port.scaledByFineTune ? fineScale : 1));
            break;
    }
    // The nearest float first, then its neighbours outwards.
    const float nearest = static_cast<float>(shown);
    float up = nearest, down = nearest;
    // Tries the nearest float and then up to 16 steps in each direction. A false flag means no
    // float round-trips, so the caller keeps the normalized value alongside the port value.
    for (int step = 0; step <= 16; ++step) {
        for (const float candidate : {up, down})
            if (toNormalized(port, variant, candidate, fineScale) == normalized) return {candidate, true};
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
    }
    return {nearest, false};
}

// Writes one line per value: symbol, port value, normalized value and fine scale. The %a hex form
// keeps every bit, so parsing restores each value exactly.
std::string exactValuesText(const std::vector<ExactValue>& values) {
    std::string text;
    char line[160];
    for (const ExactValue& value : values) {
        std::snprintf(line, sizeof line, "%s %a %a %a\n", value.symbol.c_str(), static_cast<double>(value.portValue),
                      static_cast<double>(value.normalized), value.fineScale);
        text += line;
    }
    return text;
}

// Silently skips any line with fewer than four fields, unparsed characters in a number, a
// normalized value outside 0..1 (including NaN), or a non-finite port value or scale. Extra fields
// are ignored, and empty text yields no values.
std::vector<ExactValue> parseExactValues(const std::string& text) {
    std::vector<ExactValue> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string symbol, portValue, normalized, fine;
        if (!(fields >> symbol >> portValue >> normalized >> fine)) continue;
        char* end = nullptr;
        ExactValue value{symbol, 0, 0, 0};
        value.portValue = std::strtof(portValue.c_str(), &end);
        if (*end != 0) continue;
        value.normalized = std::strtof(normalized.c_str(), &end);
        if (*end != 0 || !(value.normalized >= 0 && value.normalized <= 1)) continue;
        value.fineScale = std::strtod(fine.c_str(), &end);
        if (*end != 0 || !std::isfinite(value.portValue) || !std::isfinite(value.fineScale)) continue;
        values.push_back(value);
    }
    return values;
}

}  // namespace lv2face
