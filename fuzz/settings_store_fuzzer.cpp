// The settings store's key files: any text parses to some values, and what it formats parses
// back to the same values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::SettingValues values = platform::SettingsStore::parse(text);
    const platform::SettingValues again = platform::SettingsStore::parse(platform::SettingsStore::format(values));
    if (again != values) std::abort();
    return 0;
}
