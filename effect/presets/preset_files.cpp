// Loading and saving preset and bank files through the preset store.
#include "effect/presets/preset_file_format.h"
#include "effect/presets/preset_store.h"
#include "platform/message_box.h"

namespace {

// Every refusal and every failed save goes through this one dialog with the shared caption, so
// each operation shows at most one message.
void showError(const std::string& text) { platform::showErrorMessage(preset_file::kErrorCaption, text); }

// A file that cannot be opened at all is passed over silently; one that opens but cannot be
// read (a folder, an I/O error) is reported.
std::optional<std::vector<std::uint8_t>> readForLoading(const std::string& path) {
    std::string error;
    auto bytes = preset_file::readFile(path, &error);
    // rfind at position 0 is a prefix test: only an error starting with "cannot open" stays
    // silent, and any other failure shows the read-failed message. Either way the empty optional
    // is returned, so the caller stops.
    if (!bytes && error.rfind("cannot open", 0) != 0) showError(preset_file::kReadFailed);
    return bytes;
}

// All 42 values are read, so a record carries the full count whatever layout later serializes it.
PresetRecord recordOf(CProgram& program) {
    PresetRecord record;
    record.name = program.name();
    for (int k = 0; k < Param::PresetCount; ++k)
        record.values[static_cast<std::size_t>(k)] = program.getParameter(k);
    return record;
}

void fill(CProgram& program, const PresetRecord& record) {
    program.setName(record.name.c_str());
    // Only valueCount values are written: an older 30-value record leaves indices 30..41 of the
    // slot unchanged, and the slot clamps each value into 0..1.
    for (int k = 0; k < record.valueCount; ++k)
        program.setParameter(k, record.values[static_cast<std::size_t>(k)]);
}

void save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (!preset_file::writeFileAtomically(path, bytes, &error)) showError(preset_file::kSaveFailed);
}

}  // namespace

void PresetStore::loadBank(const std::string& path, PresetTarget& target) {
    const auto bytes = readForLoading(path);
    if (!bytes) return;
    std::string error;
    // Parsing uses this build's record length, so a bank from the other build is refused here,
    // before any slot changes.
    const auto bank = preset_file::parseBank(*bytes, &error, fileLayout());
    if (!bank) return showError(error);
    // Records fill slots in file order, record 0 into slot 0, and each rename is announced so a
    // preset menu can follow.
    for (std::size_t record = 0; record < bank->size(); ++record) {
        const int slot = static_cast<int>(record);
        fill(*preset(slot), (*bank)[record]);
        target.presetSlotRenamed(slot, preset(slot)->name());
    }
    target.presetNameChanged(preset(0)->name());
    // Selecting slot 0 makes the bank's first record the live values through the target.
    target.selectPreset(0);
}

void PresetStore::saveBank(const std::string& path) {
    std::vector<PresetRecord> records;
    for (int slot = 0; slot < kPresetSlotCount; ++slot) records.push_back(recordOf(*preset(slot)));
    save(path, preset_file::serializeBank(records, fileLayout()));
}

void PresetStore::loadPreset(const std::string& path, PresetTarget& target) {
    const auto bytes = readForLoading(path);
    if (!bytes) return;
    std::string error;
    const auto record = preset_file::parsePreset(*bytes, &error);
    if (!record) return showError(error);
    // The preset overwrites the selected slot; reselecting that slot then pushes the new values to
    // the effect and copies them into slot 0.
    const int slot = selectedSlot();
    fill(*preset(slot), *record);
    target.presetNameChanged(preset(slot)->name());
    target.selectPreset(slot);
}

void PresetStore::savePreset(const std::string& path, int slot) {
    // A slot outside 0..30 gives a null program, so nothing is written and no message is shown.
    if (CProgram* program = preset(slot)) save(path, preset_file::serializePreset(recordOf(*program), fileLayout()));
}
