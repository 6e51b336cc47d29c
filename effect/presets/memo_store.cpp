// The A and B memories: the current 42 values and the preset name, kept in the settings store
// under Calorvane20\MemoA and \MemoB and shared by every instance on the machine.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effect/model/float_bytes.h"
#include "effect/model/settings_key.h"
#include "effect/presets/preset_store.h"
#include "platform/settings_store.h"

namespace {

// One value per announced parameter: 42 here, 48 in the classic build.

std::string memoKey(const char* memory) { return std::string(kSettingsKey) + "\\" + memory; }

std::string valueName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "param%3d", index);
    return name;
}

}  // namespace

// One write of the whole memory, so two instances storing at once leave one complete memory.
void PresetStore::storeMemo(const char* memory, PresetTarget& target) {
    platform::SettingValues values;
    for (int index = 0; index < variant.numParams; ++index) {
        const auto bytes = model::littleEndianBytes(target.currentValue(index));
        values[valueName(index)] = platform::Bytes(bytes.begin(), bytes.end());
    }
    values["name"] = std::string(preset(selectedSlot())->name());
    platform::SettingsStore(memoKey(memory)).write(values);
}

void PresetStore::recallMemo(const char* memory, PresetTarget& target) {
    if (const auto values = platform::SettingsStore(memoKey(memory)).readAll()) applyMemo(*values, target);
}

// Applies what the memory holds; a value that is missing or damaged is left as it is.
void PresetStore::applyMemo(const platform::SettingValues& values, PresetTarget& target) {
    for (int index = 0; index < variant.numParams; ++index) {
        const auto found = values.find(valueName(index));
        if (found == values.end()) continue;
        const auto* bytes = std::get_if<platform::Bytes>(&found->second);
        if (bytes == nullptr || bytes->size() != 4) continue;
        const float value = model::floatFromLittleEndian(bytes->data());
        // Clamped first, so the host is told the value the effect actually holds.
        if (std::isfinite(value)) target.applyMemoValue(index, std::clamp(value, 0.0f, 1.0f));
    }
    const auto name = values.find("name");
    if (name != values.end())
        if (const auto* text = std::get_if<std::string>(&name->second)) target.setPresetName(text->c_str());
    target.presetsChanged();
}
