// Preset and bank files: any bytes are refused with a message or read; what is read writes
// back to a file that reads the same again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effect/presets/preset_file_format.h"

using namespace preset_file;

namespace {

// Equal floats, or two NaNs, count as the same value, because NaN never compares equal to itself
// and a NaN may survive the round trip.
bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameRecord(const PresetRecord& a, const PresetRecord& b) {
    if (a.name != b.name) return false;
    // Only the first valueCount values of a are compared, so b must hold at least that many.
    for (int i = 0; i < a.valueCount; ++i)
        if (!sameValue(a.values[static_cast<std::size_t>(i)], b.values[static_cast<std::size_t>(i)])) return false;
    return true;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    if (const auto preset = parsePreset(bytes, &error)) {
        check(preset->name.size() <= preset_file::kNameField);
        // The write-and-reread check runs only for records that carry the full PresetCount values.
        if (preset->valueCount == Param::PresetCount) {
            const auto again = parsePreset(serializePreset(*preset), &error);
            check(again && sameRecord(*preset, *again));
        }
    } else {
        check(!error.empty());
    }
    for (const preset_file::FileLayout& layout : {preset_file::kMainLayout, preset_file::kClassicLayout}) {
        // The message from the previous parse is cleared so that it cannot satisfy the non-empty
        // check after a failed bank parse.
        error.clear();
        if (const auto bank = parseBank(bytes, &error, layout)) {
            check(!bank->empty());
            // The round trip is checked only for full banks of kBankRecords records whose first
            // record has every value.
            if (bank->size() == preset_file::kBankRecords && bank->front().valueCount == Param::PresetCount) {
                const auto again = parseBank(serializeBank(*bank, layout), &error, layout);
                check(again && again->size() == bank->size());
                for (std::size_t i = 0; i < bank->size(); ++i) check(sameRecord((*bank)[i], (*again)[i]));
            }
        } else {
            check(!error.empty());
        }
    }
    return 0;
}
