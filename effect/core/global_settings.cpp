/*
 * Maps each installation-wide parameter index to its value name, and moves its normalized value
 * between the parameter model and the settings store as four little-endian bytes. Both functions
 * look the name up in the table first, so an index that is not in the table neither reads nor
 * writes anything.
 */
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

// This is a linear search over the six rows, and the first row holding the index wins.
const char* valueNameOf(int index) {
    for (const GlobalSetting& setting : kGlobalSettingsWriteOrder)
        if (setting.index == index) return setting.valueName;
    return nullptr;
}

}  // namespace

float readGlobalSetting(int index) {
    const char* name = valueNameOf(index);
    if (name == nullptr) return kMissingValue;
    // A new store object is made for each call, under the key both builds share.
    const auto bytes = platform::SettingsStore(kSettingsKey).readBinary(name);
    if (!bytes || bytes->size() != 4) return kMissingValue;
    const float value = model::floatFromLittleEndian(bytes->data());
    // NaN, infinities and values outside the normalized range all read back as the fallback, so a
    // stored 1.5 yields 0.5.
    if (!std::isfinite(value) || value < 0 || value > 1) return kMissingValue;
    return value;
}

void writeGlobalSetting(int index, float value) {
    const char* name = valueNameOf(index);
    if (name == nullptr) return;
    const auto littleEndian = model::littleEndianBytes(value);
    // The float's bytes are copied into the store's own byte type before writing.
    const platform::Bytes bytes(littleEndian.begin(), littleEndian.end());
    platform::SettingsStore(kSettingsKey).writeBinary(name, bytes);
}
