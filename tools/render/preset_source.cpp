/*
 * Resolves --preset and --bank arguments to a PresetRecord. A number or a factory name picks a
 * factory slot. A name ending in the preset extension, or an existing file that names no factory
 * preset, is read and parsed. A bank is parsed whole before one slot is taken from it. Every
 * failure leaves a message in *error, prefixed with the path when parsing failed. Unmatched names
 * get either the nearest names from didYouMean or the full numbered list.
 */
#include "tools/render/preset_source.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effect/presets/factory_presets.h"
#include "platform/files.h"
#include "tools/common/name_suggestion.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The extension is compared case-insensitively, and at least one character must come before it.
bool hasPresetExtension(const std::string& text) {
    return text.size() > 4 && lower(text.substr(text.size() - 4)) == ".kyt";
}

// readFile and parsePreset fill *error themselves; only a parse error gets the path put in front.
std::optional<PresetRecord> presetFromFile(const std::string& path, std::string* error) {
    const auto bytes = preset_file::readFile(path, error);
    if (!bytes) return std::nullopt;
    auto record = preset_file::parsePreset(*bytes, error);
    if (!record) *error = path + ": " + *error;
    return record;
}

PresetRecord factoryPreset(int slot, const model::EffectVariant& variant) {
    PresetRecord record;
    record.name = factoryPresetName(slot);
    record.values = factoryPresetValues(slot, variant);
    return record;
}

// One line per slot, with the number right-aligned in two columns, so the list lines up.
std::string factoryNames() {
    std::string names;
    char line[64];
    for (int slot = 0; slot < kPresetSlotCount; ++slot) {
        std::snprintf(line, sizeof line, "\n  %2d  %s", slot, factoryPresetName(slot));
        names += line;
    }
    return names;
}

std::vector<std::string> factoryNameList() {
    std::vector<std::string> names;
    for (int slot = 0; slot < kPresetSlotCount; ++slot) names.emplace_back(factoryPresetName(slot));
    return names;
}

// The nearest names when there are any, else the whole list: a list of 31 hides a typo.
std::string suggestionsFor(const std::string& argument) {
    const std::string suggestion = didYouMean(argument, factoryNameList());
    return suggestion.empty() ? "; factory presets:" + factoryNames() : "." + suggestion;
}

}  // namespace

// The whole argument must be an integer to count as a slot number: "8" is a slot, "-1" is an
// out-of-range number, and "8x" falls through to name matching.
int factorySlotOf(const std::string& argument, std::string* error) {
    char* end = nullptr;
    const long number = std::strtol(argument.c_str(), &end, 10);
    if (!argument.empty() && end != argument.c_str() && *end == 0) {
        if (number >= 0 && number < kPresetSlotCount) return static_cast<int>(number);
        *error = "preset numbers run from 0 to 30:" + factoryNames();
        return -1;
    }
    for (int slot = 0; slot < kPresetSlotCount; ++slot)
        if (sameName(factoryPresetName(slot), argument)) return slot;
    *error = "no factory preset named \"" + argument + "\"" + suggestionsFor(argument);
    return -1;
}

std::optional<PresetRecord> presetFromArgument(const std::string& argument, std::string* error,
                                               const model::EffectVariant& variant) {
    // A file only when it says so or names no factory preset: a file called "Default" in the
    // current folder must not shadow the factory preset.
    if (hasPresetExtension(argument)) return presetFromFile(argument, error);
    // On a miss this has already written *error.
    const int slot = factorySlotOf(argument, error);
    if (slot >= 0) return factoryPreset(slot, variant);
    // A file is considered only after the factory names, so a file named like a factory preset
    // never wins unless it has the preset extension.
    if (platform::fileExists(argument)) return presetFromFile(argument, error);
    // Only a name miss gets the wider message; an out-of-range number keeps its own.
    if (error->rfind("no factory preset named", 0) == 0)
        *error = "no factory preset or .kyt file named \"" + argument + "\"" + suggestionsFor(argument);
    return std::nullopt;
}

std::optional<PresetRecord> presetFromBank(const std::string& bankPath, int slot, std::string* error,
                                           const model::EffectVariant& variant) {
    const auto bytes = preset_file::readFile(bankPath, error);
    if (!bytes) return std::nullopt;
    // The bank is read with this variant's parameter count.
    const auto records = preset_file::parseBank(*bytes, error, preset_file::FileLayout{variant.numParams});
    if (!records) {
        *error = bankPath + ": " + *error;
        return std::nullopt;
    }
    // Slots are checked against the number of records the bank actually holds.
    if (slot < 0 || slot >= static_cast<int>(records->size())) {
        *error = bankPath + " has slots 0 to " + std::to_string(records->size() - 1) + ", not " + std::to_string(slot);
        return std::nullopt;
    }
    return (*records)[static_cast<std::size_t>(slot)];
}
