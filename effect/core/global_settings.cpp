#include "effect/core/global_settings.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "effect/model/param_index.h"
#include "effect/model/float_bytes.h"
#include "platform/settings_store.h"

const GlobalSetting kGlobalSettingsWriteOrder[6] = {
    {Param::VuIntegr, "vuintegration"}, {Param::VuRefer, "vureference"},
    {Param::PpmIntegr, "ppmintegration"}, {Param::PpmReturn, "ppmreturn"},
    {Param::KnobMode, "knobmode"},      {Param::OverIndic, "overcounter"},
};

namespace {

constexpr float kMissingValue = 0.5f;

const char* valueNameOf(int index) {
    for (const GlobalSetting& setting : kGlobalSettingsWriteOrder)
        if (setting.index == index) return setting.valueName;
    return nullptr;
}

}  // namespace

float readGlobalSetting(int index) {
    const char* name = valueNameOf(index);
    if (name == nullptr) return kMissingValue;
    const auto bytes = platform::SettingsStore(kSettingsKey).readBinary(name);
    if (!bytes || bytes->size() != 4) return kMissingValue;
    const float value = model::floatFromLittleEndian(bytes->data());
    if (!std::isfinite(value) || value < 0 || value > 1) return kMissingValue;
    return value;
}

void writeGlobalSetting(int index, float value) {
    const char* name = valueNameOf(index);
    if (name == nullptr) return;
    const auto littleEndian = model::littleEndianBytes(value);
    const platform::Bytes bytes(littleEndian.begin(), littleEndian.end());
    platform::SettingsStore(kSettingsKey).writeBinary(name, bytes);
}

namespace {
constexpr const char* kEditorScaleName = "editorscale";
constexpr int kSupportedScalePercents[] = {100, 150, 200};
}  // namespace

int nearestEditorScalePercent(double percent) {
    if (!std::isfinite(percent) || percent <= 0) return 0;
    int best = kSupportedScalePercents[0];
    for (const int supported : kSupportedScalePercents) {
        if (std::fabs(supported - percent) < std::fabs(best - percent)) best = supported;
    }
    return best;
}

int readEditorScalePercent() {
    const auto values = platform::SettingsStore(kSettingsKey).readAll();
    if (!values) return 0;
    const auto found = values->find(kEditorScaleName);
    if (found == values->end()) return 0;
    const auto* text = std::get_if<std::string>(&found->second);
    if (text == nullptr) return 100;
    if (*text == "auto") return 0;
    // Only what this build writes is taken at its word; a damaged value must not open a
    // window larger than the screen.
    for (const int supported : kSupportedScalePercents)
        if (*text == std::to_string(supported)) return supported;
    return 100;
}

bool writeEditorScalePercent(int percent) {
    const int stored = percent == 0 ? 0 : nearestEditorScalePercent(percent);
    if (percent != 0 && stored == 0) return false;
    return platform::SettingsStore(kSettingsKey)
        .writeString(kEditorScaleName, stored == 0 ? "auto" : std::to_string(stored));
}
