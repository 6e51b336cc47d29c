// The A memory as another instance or a damaged disk left it: any file content is recalled
// without a crash, and every value the effect then holds is a finite number in [0, 1].
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "effect/model/settings_key.h"
#include "effect/model/variant.h"
#include "effect/presets/preset_system_effect.h"
#include "platform/settings_store.h"

namespace {

class MemoEffect : public CPresetSystemEffect {
public:
    MemoEffect() : CPresetSystemEffect(nullptr, 1, model::kMainVariant) {}
};

std::filesystem::path memoFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("calorvane-fuzz-memo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("CALORVANE_SETTINGS_DIR", folder.c_str(), 1);
        static std::filesystem::path removeAtExit;
        removeAtExit = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return platform::SettingsStore(std::string(kSettingsKey) + "\\MemoA").file();
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = memoFile();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    MemoEffect effect;
    effect.recallMemoA();
    for (int index = 0; index < Param::PresetCount; ++index) {
        const float value = effect.getParameter(index);
        if (!(value >= 0 && value <= 1)) std::abort();
    }
    char name[256];
    effect.getProgramName(name);
    if (std::string(name).size() > kVstMaxProgNameLen) std::abort();
    return 0;
}
