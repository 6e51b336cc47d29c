// Where --preset and --bank find the values to render with: a factory preset by name (any case)
// or slot number, a preset file, or one slot of a bank file.
#pragma once

#include <optional>
#include <string>

#include "effect/model/variant.h"
#include "effect/presets/preset_file_format.h"

// The factory slot that `argument` names: a slot number or a preset name, where case, blanks and
// dashes do not matter ("mastering-first-aid"). -1 with a message, and the nearest names, in
// `error` otherwise.
int factorySlotOf(const std::string& argument, std::string* error);

// `valueCount` of the result says how many of the values the source gives (older files: 30).
// Factory values and bank records come in the layout of `variant`, the plug-in's build.
std::optional<PresetRecord> presetFromArgument(const std::string& argument, std::string* error,
                                               const model::EffectVariant& variant = model::kMainVariant);
std::optional<PresetRecord> presetFromBank(const std::string& bankPath, int slot, std::string* error,
                                           const model::EffectVariant& variant = model::kMainVariant);
