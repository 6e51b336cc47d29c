// The A memory as another instance or a damaged disk left it: any key text is recalled without
// a crash, and every value the effect then holds is a finite number in [0, 1].
#include <cmath>
#include <cstdint>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "effect/model/variant.h"
#include "effect/presets/preset_system_effect.h"
#include "platform/settings_store.h"

namespace {

// One effect for the whole run, put back to its first state before each input. The text goes
// through the parser readAll uses, then the recall itself: only the file read is left out.
class MemoEffect : public CPresetSystemEffect {
public:
    MemoEffect() : CPresetSystemEffect(nullptr, 1, model::kMainVariant) {
        for (int index = 0; index < Param::PresetCount; ++index)
            initial[static_cast<std::size_t>(index)] = preset(0)->getParameter(index);
        initialName = preset(0)->name();
    }
    void recall(std::string_view text) { applyMemo(platform::SettingsStore::parse(text)); }
    void restore() {
        for (int index = 0; index < Param::PresetCount; ++index)
            setParameter(index, initial[static_cast<std::size_t>(index)]);
        setPresetName(initialName.c_str());
    }

private:
    std::array<float, Param::PresetCount> initial{};
    std::string initialName;
};

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoEffect effect;
    effect.restore();
    effect.recall(std::string_view(reinterpret_cast<const char*>(data), size));
    // The recall writes the selected slot and slot 0: both must hold only usable values.
    for (const int slot : {0, effect.getPresetIndex()})
        for (int index = 0; index < Param::PresetCount; ++index) {
            const float value = effect.preset(slot)->getParameter(index);
            check(value >= 0 && value <= 1);
        }
    char name[256];
    effect.getProgramName(name);
    check(std::string(name).size() <= kVstMaxProgNameLen);
    return 0;
}
