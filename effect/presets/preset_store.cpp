/*
 * Keeps 31 preset slots, created at construction and filled from the factory table for this
 * build's variant, with slot 0 mirroring the live values. record writes a changed value into both
 * the selected slot and slot 0 unless select is running. select raises the applying flag, pushes
 * each of the slot's values to the PresetTarget and copies them into slot 0, then lowers the flag
 * and tells the target the presets changed. rename writes one truncated name into both slots.
 */
#include "effect/presets/preset_store.h"

#include "effect/model/formatters.h"

PresetStore::PresetStore(const model::EffectVariant& variant) : variant(variant) {
    for (auto& program : programs) program = std::make_unique<CProgram>();
    loadFactoryPresets();
}

PresetStore::~PresetStore() = default;

CProgram* PresetStore::preset(int slot) {
    if (slot < 0 || slot >= kPresetSlotCount) return nullptr;
    return programs[static_cast<std::size_t>(slot)].get();
}

void PresetStore::loadFactoryPresets() {
    for (int slot = 0; slot < kPresetSlotCount; ++slot) {
        CProgram& program = *preset(slot);
        program.setName(factoryPresetName(slot));
        const auto values = factoryPresetValues(slot, variant);
        for (int index = 0; index < Param::PresetCount; ++index)
            program.setParameter(index, values[static_cast<std::size_t>(index)]);
    }
}

void PresetStore::record(int index, float value) {
    // Nothing is recorded while select is applying a slot, or for indices outside the preset
    // values.
    if (applying || index < 0 || index >= Param::PresetCount) return;
    preset(selected)->setParameter(index, value);
    preset(0)->setParameter(index, value);
}

void PresetStore::recordInAllSlots(int index, float value) {
    // No index check here; CProgram::setParameter drops indices outside 0..41 itself.
    for (auto& program : programs) program->setParameter(index, value);
}

void PresetStore::select(int slot, PresetTarget& target) {
    CProgram* source = preset(slot);
    if (source == nullptr) return;
    applying = true;
    // The slot number is stored before any value is applied, so selectedSlot already reports the
    // new slot while values go out.
    selected = slot;
    for (int index = 0; index < Param::PresetCount; ++index) {
        target.applyPresetValue(index, source->getParameter(index));
        preset(0)->setParameter(index, source->getParameter(index));
    }
    preset(0)->setName(source->name());
    applying = false;
    target.presetsChanged();
}

CProgram::Name PresetStore::rename(const char* text) {
    char name[CProgram::kNameLength + 1];
    copyText(name, text, CProgram::kNameLength);
    preset(selected)->setName(name);
    preset(0)->setName(name);
    return preset(0)->name();
}
